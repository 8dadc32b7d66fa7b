/*
 * Reads and writes LISTS.FLX, where each SaveFlex entry is one log list. lists splits each entry's
 * data on blanks into "key,stamp" pieces. fromLists builds the entries back from log lists and
 * takes the header from a given template when there is one.
 */
#include "save/Lists.h"

#include <string_view>

#include "formats/PlainText.h"
#include "save/Im1.h"

namespace quarvane {

Lists Lists::parse(ByteView bytes) { return Lists{SaveFlex::parse(bytes)}; }

Bytes Lists::encode() const { return flex.encode(); }

std::vector<LogList> Lists::lists() const {
    auto isSeparator = [](std::uint8_t b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); };
    std::vector<LogList> out;
    out.reserve(flex.entries.size());
    for (const SaveFlexEntry& entry : flex.entries) {
        LogList list;
        // The list name is the tail's first 13 bytes, up to the first zero.
        list.name = cString(entry.tail, 0, static_cast<std::int64_t>(nameSize));
        const Bytes& data = entry.data;
        std::size_t at = 0;
        while (at < data.size()) {
            while (at < data.size() && isSeparator(data[at])) ++at;
            const std::size_t pieceAt = at;
            while (at < data.size() && !isSeparator(data[at])) ++at;
            // Only blanks were left, such as the space written after the last item.
            if (at == pieceAt) break;
            const std::string_view piece(reinterpret_cast<const char*>(data.data()) + pieceAt, at - pieceAt);
            // The split is at the last comma, so "a,b,7" gives key "a,b" and stamp 7. A leading
            // "+" on the stamp is accepted.
            const std::size_t comma = piece.rfind(',');
            const auto stamp = comma == std::string_view::npos ? std::nullopt
                                                               : parseDecimal(piece.substr(comma + 1), true);
            // A piece with no comma, or with a stamp that is not a decimal integer, refuses the
            // whole file.
            if (!stamp) throw FormatError("bad list item " + latin1ToUtf8(piece));
            list.items.push_back({latin1ToUtf8(piece.substr(0, comma)), *stamp});
        }
        out.push_back(std::move(list));
    }
    return out;
}

Lists Lists::fromLists(const std::vector<LogList>& lists, const std::optional<Lists>& templateLists) {
    std::vector<SaveFlexEntry> entries;
    entries.reserve(lists.size());
    for (const LogList& list : lists) {
        std::string text;
        // {"door", 3} is written as "door,3 "; the space keeps pieces apart on reading.
        for (const LogItem& item : list.items) text += item.key + "," + std::to_string(item.stamp) + " ";
        entries.push_back({latin1Bytes(text), padded(latin1Bytes(list.name), nameSize)});
    }
    // The template's header is reused together with the new entries.
    if (templateLists)
        return Lists{SaveFlex{templateLists->flex.hdr, std::move(entries), entrySize, std::nullopt}};
    return Lists{SaveFlex::create(Im1::comment.substr(0, Im1::commentWithoutPicture), entrySize, std::move(entries))};
}

}  // namespace quarvane
