#include "cli/KeyboardProfile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "cli/CliContext.h"
#include "core/device/DeviceLink.h"
#include "core/platform/TextConversion.h"
#include "core/profiles/ProfileFile.h"

namespace tessera::cli {

namespace {

// A new, empty file of this user's own under the temporary folder; removed with the object.
class PrivateTempFile {
  public:
    PrivateTempFile() {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "tessera-cli-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            path_ = pattern;
        }
    }
    ~PrivateTempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

void StderrPrompter::showMessage(std::string_view textKey) {
    showText(lang_.text(textKey));
}

void StderrPrompter::showText(std::string_view text) {
    err_ << "tessera-cli: " << text << '\n';
}

bool StderrPrompter::askYesNo(std::string_view textKey) {
    err_ << "tessera-cli: " << lang_.text(textKey) << '\n'
         << (answer_ ? "tessera-cli: answered Yes (--force)\n"
                     : "tessera-cli: answered No; run the command again with --force to answer "
                       "Yes\n");
    return answer_;
}

KeyboardProfile::KeyboardProfile(CliContext& context, DeviceLink& link, bool force)
    : context_(context),
      prompter_(context.lang(), context.err, force),
      working_(std::make_unique<WorkingProfileStore>()),
      profiles_{link, *working_, context.paths, context.lang(), prompter_, windows_},
      assignments_(profiles_) {}

bool KeyboardProfile::read() {
    // The capture of the window's reload, through a file of our own.
    const PrivateTempFile file;
    if (file.path().empty()) {
        context_.failure("no temporary file for reading the keyboard's key maps");
        return false;
    }
    if (!CaptureKeyboardProfile(profiles_.link, file.path(),
                                utf8ToUtf16(profiles_.lang.text("MACRO_NEW_PREFIX")))) {
        context_.failure(
            "the keyboard's key maps and macros could not be read whole; nothing was changed");
        return false;
    }
    if (!LoadWorkingProfile(*working_->lock(), file.path())) {
        context_.failure("the keyboard's key maps and macros could not be read back");
        return false;
    }
    return true;
}

bool KeyboardProfile::write(bool allLayers) {
    DeviceLink& link = profiles_.link;
    allLayers = allLayers ||
                link.keyboard().selectedProfile.load() != link.keyboard().activeProfileIndex.load();
    if (!assignments_.writeAssignments(allLayers)) {
        context_.failure("writing the key assignments and macros to the keyboard failed");
        return false;
    }
    return true;
}

}  // namespace tessera::cli
