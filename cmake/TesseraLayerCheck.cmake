# The linker checks a layer's order. A static library is only searched for what its user
# needs, so a call from one layer into a later one links as long as the program links both.
# Here each layer's whole archive goes into a shared object that may leave no symbol
# undefined, linked against what the layer itself links (the layers before it): a call into a
# later layer, an include running upward, fails to link. Not with the sanitizers, whose
# runtimes leave their symbols to the executable.
function(tessera_layer_link_check layer)
    if(TESSERA_SANITIZE)
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/generated/layer_link_check.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// The layer's own archive is the whole content of this check.\n")
    endif()
    set(check ${layer}_link_check)
    add_library(${check} SHARED ${source})
    target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
    target_link_options(${check} PRIVATE -Wl,--no-undefined)
    set_target_properties(${check} PROPERTIES AUTOMOC OFF AUTORCC OFF LIBRARY_OUTPUT_DIRECTORY
                                              ${CMAKE_BINARY_DIR}/layer-link-check)
endfunction()
