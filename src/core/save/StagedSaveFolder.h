#pragma once

#include <filesystem>

#include "formats/Bytes.h"

namespace quarvane {

// A save archive unpacked into a fresh folder beside the folder it is meant for, which stays as it
// was until the caller has built what it needs from the unpacked save and commits. The folder it
// replaces may be the running game's own (its other levels are read from it and its next save is
// based on it), so a save that is refused, or an unpack that fails part-way, leaves it as it was
// (beyond getting back what an earlier load killed part-way had taken out of it).
// Game thread only.
class StagedSaveFolder {
public:
    // First mends what earlier loads killed part-way left beside `folder`: when `folder` is missing,
    // an old folder a commit had set aside goes back in its place; then the subfolders, links and
    // other entries a commit had carried out of it go back into it where their names are free.
    // Only while `folder` stands are leftovers removed, and only those holding nothing but regular
    // files (a set-aside old folder beside the new one counts by what it holds); what could not go
    // back stays beside it. Then unpacks the archive into a fresh folder beside it. Throws
    // FormatError for a faulty archive or a member name that is not a plain file name, and the
    // file system's error when a set-aside old folder cannot go back, something that is not a
    // folder stands at `folder` or a write fails; nothing of this load stays behind.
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
    // file system's error passed on; if what it carried cannot go back, the fresh folder holding it
    // stays. A process killed part-way leaves the old folder, or what was carried out of it, in
    // the temporary folders beside `folder`, and the next load of it puts them back: the old folder
    // and the player's entries in it are never lost.
    void commit();

private:
    std::filesystem::path folder_;
    std::filesystem::path fresh_;
    bool committed_ = false;
    bool keepFresh_ = false;
};

}  // namespace quarvane
