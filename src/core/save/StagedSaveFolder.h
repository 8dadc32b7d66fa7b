#pragma once

#include <filesystem>

#include "formats/Bytes.h"

namespace quarvane {

// A save archive unpacked into a fresh folder beside the folder it is meant for, which stays as it
// was until the caller has built what it needs from the unpacked save and commits. The folder it
// replaces may be the running game's own (its other levels are read from it and its next save is
// based on it), so a save that is refused, or an unpack that fails part-way, never touches it.
// Game thread only.
class StagedSaveFolder {
public:
    // Removes what earlier loads killed part-way left beside `folder`, then unpacks the archive
    // into a fresh folder beside it. Throws FormatError for a faulty archive or a member name that
    // is not a plain file name, and the file system's error when something that is not a folder
    // stands at `folder` or a write fails; nothing stays behind.
    StagedSaveFolder(ByteView archive, std::filesystem::path folder);
    // Removes the fresh folder unless it was committed.
    ~StagedSaveFolder();
    StagedSaveFolder(const StagedSaveFolder&) = delete;
    StagedSaveFolder& operator=(const StagedSaveFolder&) = delete;

    // Where the save is unpacked until the commit; `folder` after it.
    const std::filesystem::path& path() const { return committed_ ? folder_ : fresh_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Puts the unpacked save in the place of `folder`, so that it holds exactly the save's files:
    // the old folder's regular files go with it, and so does a link or other entry where a member
    // now stands; its subfolders, links and other entries of names the save does not use move into
    // the new folder unchanged (nothing in them is followed or rewritten). A link at `folder` itself
    // is replaced, its target left alone. On failure the old folder is put back as it was and the
    // file system's error passed on.
    void commit();

private:
    std::filesystem::path folder_;
    std::filesystem::path fresh_;
    bool committed_ = false;
    bool keepFresh_ = false;
};

}  // namespace quarvane
