#pragma once
// The working profile (the keyboard's image with the user's edits laid over it) and the
// image it was made from, as the window's thread and the transaction threads share them. The
// profile is reached only through lock(), which holds its recursive lock for as long as the
// returned handle lives, or through copy(). The apply snapshot's lock is taken after the
// profile's when both are needed.

#include <mutex>

#include "core/profiles/KeyboardImage.h"
#include "core/profiles/ProfileEdits.h"
#include "core/profiles/WorkingProfile.h"

namespace tessera {

class WorkingProfileStore {
  public:
    // The working profile under its lock; the same thread may lock again.
    class Locked {
      public:
        WorkingProfile& operator*() const { return profile_; }
        WorkingProfile* operator->() const { return &profile_; }
        // The keyboard as last read; the working profile minus it is the user's edits.
        KeyboardImage& image() const { return image_; }
        // `image` becomes the image held, and the working profile that image with `edits`
        // (taken from the working profile) laid over it.
        void takeImage(KeyboardImage image, const ProfileEdits& edits) const {
            WorkingProfile shown = image.content;
            layEdits(profile_, edits, shown);
            profile_ = std::move(shown);
            image_ = std::move(image);
        }

      private:
        friend class WorkingProfileStore;
        Locked(std::recursive_mutex& mutex, WorkingProfile& profile, KeyboardImage& image)
            : lock_(mutex), profile_(profile), image_(image) {}
        std::unique_lock<std::recursive_mutex> lock_;
        WorkingProfile& profile_;
        KeyboardImage& image_;
    };

    Locked lock() { return Locked(mutex_, profile_, image_); }
    WorkingProfile copy() const {
        std::lock_guard lock(mutex_);
        return profile_;
    }
    // Held while an apply snapshot is built and written to the keyboard.
    std::unique_lock<std::recursive_mutex> lockApplySnapshot() {
        return std::unique_lock(snapshotMutex_);
    }

  private:
    mutable std::recursive_mutex mutex_;
    std::recursive_mutex snapshotMutex_;
    WorkingProfile profile_;
    KeyboardImage image_;
};

}  // namespace tessera
