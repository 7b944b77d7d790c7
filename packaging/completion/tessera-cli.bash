# bash completion for tessera-cli
_tessera_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="backup capture check history import info key lighting macros monitor new paint
        profile profiles report-rate restore show snapshot user-mode"
    local keys="Esc F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 A B C D E F G H I J K L M N O P Q R S
        T U V W X Y Z 0 1 2 3 4 5 6 7 8 9 Tab Space G1 G2 G3 G4 G5 G6 G7 G8 G9"

    # The command is the first word that is not an option or --profile's value.
    local i command="" at=0
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --profile) ((i++)) ;;
            --profile=* | -*) ;;
            *)
                command=${words[i]}
                at=$i
                break
                ;;
        esac
    done

    if [[ -z $command ]]; then
        case $prev in
            --profile)
                COMPREPLY=($(compgen -W "0 1 2" -- "$cur"))
                return
                ;;
        esac
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--profile --direct --version --help" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    local position=$((cword - at))
    case $command in
        capture | backup | check | new | restore)
            if [[ $cur == -* ]]; then
                local flags="--help"
                [[ $command == restore ]] && flags+=" --force"
                COMPREPLY=($(compgen -W "$flags" -- "$cur"))
            else
                _filedir tpf
            fi
            ;;
        show)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--json --help" -- "$cur"))
            else
                _filedir tpf
            fi
            ;;
        import)
            if ((position == 1)); then _filedir json; else _filedir tpf; fi
            ;;
        info | monitor)
            COMPREPLY=($(compgen -W "--json --help" -- "$cur"))
            ;;
        profiles)
            COMPREPLY=($(compgen -W "--help" -- "$cur"))
            ;;
        profile)
            COMPREPLY=($(compgen -W "0 1 2 --json --help" -- "$cur"))
            ;;
        report-rate)
            COMPREPLY=($(compgen -W "0 1 2 3" -- "$cur"))
            ;;
        snapshot)
            if ((position == 1)); then
                COMPREPLY=($(compgen -W "save load --help" -- "$cur"))
            elif [[ $cur == -* ]]; then
                local flags="--help"
                [[ ${words[at + 1]} == load ]] && flags+=" --force --list-misfits"
                COMPREPLY=($(compgen -W "$flags" -- "$cur"))
            else
                _filedir json
            fi
            ;;
        history)
            ((position == 1)) && COMPREPLY=($(compgen -W "list show revert --help" -- "$cur"))
            ;;
        user-mode)
            if [[ $prev == --name ]]; then return; fi
            COMPREPLY=($(compgen -W "0 1 2 3 4 5 6 7 8 9 --name --help" -- "$cur"))
            ;;
        paint)
            ((position == 1)) && COMPREPLY=($(compgen -W "$keys Fn" -- "$cur"))
            ;;
        lighting)
            local setting=${words[at + 1]}
            if ((position == 1)); then
                COMPREPLY=($(compgen -W "effect brightness speed direction color multicolor
                    choice default --json --help" -- "$cur"))
            elif ((position == 2)); then
                case $setting in
                    brightness | speed) COMPREPLY=($(compgen -W "0 1 2 3 4" -- "$cur")) ;;
                    direction) COMPREPLY=($(compgen -W "left right up down outward inward" -- "$cur")) ;;
                    multicolor) COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
                    choice) COMPREPLY=($(compgen -W "0 1 2 3" -- "$cur")) ;;
                esac
            fi
            ;;
        key)
            local action=${words[at + 2]}
            if ((position == 1)); then
                COMPREPLY=($(compgen -W "$keys" -- "$cur"))
            elif ((position == 2)); then
                COMPREPLY=($(compgen -W "default key mouse media function macro --force" -- "$cur"))
            elif ((position == 3)); then
                case $action in
                    key) COMPREPLY=($(compgen -W "$keys" -- "$cur")) ;;
                    mouse) COMPREPLY=($(compgen -W "left right middle up down" -- "$cur")) ;;
                esac
            fi
            ;;
        macros)
            ((position == 1)) && COMPREPLY=($(compgen -W "remove --help" -- "$cur"))
            ((position == 3)) && COMPREPLY=($(compgen -W "--force" -- "$cur"))
            ;;
    esac
} && complete -F _tessera_cli tessera-cli
