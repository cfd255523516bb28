#pragma once

#include "codec/Codec.h"
#include "io/FileAccess.h"
#include "tools/Script.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace table {

// A string of a file as the table splits it: from `start`, `size` bytes,
// its end token included.
struct FileString
{
    std::size_t start = 0;
    std::size_t size = 0;

    friend bool operator==(const FileString &, const FileString &) = default;
};

// A file of a game or program, read through its table and changed in place.
// The file is mapped, never read whole: a file of any size opens at once and
// costs only the pages looked at. What is changed lies over the mapped bytes
// until it is saved. Another program may change or cut the file meanwhile:
// the bytes it cut are never touched (they would kill the process), and a
// save that would write over its change is refused.
class GameFile
{
public:
    // Opens the named file. Raises TableError with the name for what cannot
    // be read: a missing or forbidden file, a folder, a pipe, a device (each
    // its FileProblem), an empty file (a reason in Polish).
    explicit GameFile(const std::string &name);
    ~GameFile();
    GameFile(const GameFile &) = delete;
    GameFile &operator=(const GameFile &) = delete;

    const std::string &name() const { return m_name; }
    // The size when opened (or last saved).
    std::size_t size() const { return m_file->bytes().size(); }

    // ---- Reading

    // The bytes from `offset`, at most `size` of them, with the changes
    // made here. Where another program has cut the file meanwhile, what is
    // no longer there is not read: the answer is shorter, or empty.
    std::string read(std::size_t offset, std::size_t size) const;
    // Whether the byte at `offset` differs from the file's own (until saved).
    bool isChanged(std::size_t offset) const { return m_changes.contains(offset); }
    // How many bytes differ from the file's own.
    std::size_t changedBytes() const { return m_changes.size(); }

    // The longest string the file's strings are read to: a file with no end
    // token in sight is no reason to decode a gigabyte, and a game's string
    // is far shorter.
    static constexpr std::size_t MaxString = 4096;
    // The string that starts at `offset`.
    FileString stringAt(const Codec &codec, std::size_t offset) const;
    // Its bytes, as read already to find where it ends.
    std::string stringBytesAt(const Codec &codec, std::size_t offset) const;
    // The strings from `offset` to `end`, one after another as a script
    // splits them.
    std::vector<FileString> strings(const Codec &codec, std::size_t offset, std::size_t end) const;

    // Every place, in order, where the bytes are (at most `maxHits`).
    std::vector<std::size_t> find(std::string_view bytes, std::size_t maxHits = std::size_t(-1)) const;
    // Every place, in order, where one byte string of each of the pattern's
    // places follows one of the place before (a text in either case: "a" or
    // "A", then "b" or "B"), as the place and its size. Of the strings of a
    // place, the first that fits is taken; none may be empty.
    using Pattern = std::vector<std::vector<std::string>>;
    std::vector<std::pair<std::size_t, std::size_t>> findAny(const Pattern &pattern,
                                                             std::size_t maxHits = std::size_t(-1)) const;

    // ---- Changing

    // Writes `bytes` at `offset` over what is there, and answers what was.
    // Raises TableError where they would run past the file's end.
    std::string write(std::size_t offset, std::string_view bytes);
    // `text` encoded for the room from `start`, `size` bytes long, under the
    // room rule (see PlaceText). Nothing is written.
    Placement place(const Codec &codec, std::string_view text, Encoding encoding, std::size_t start,
                    std::size_t size) const;

    // ---- The file as opened

    // The bytes from `offset` as they were when the file was opened (or
    // read again), whatever has been saved since.
    std::string readOpened(std::size_t offset, std::size_t size) const;
    // The ranges [start, end), in order and apart, outside which the bytes
    // with the changes are the bytes as opened.
    std::vector<std::pair<std::size_t, std::size_t>> changedSinceOpened() const;

    // ---- The file on disk

    enum class OnDisk
    {
        Same,        // as read
        Changed,     // another program wrote it, or put another file in its place
        Shortened,   // the mapped file was cut: some of what is shown is gone
        Gone,        // no file by that name now
    };
    OnDisk onDisk() const;

    // Writes the file with the changes, through a temporary file put in its
    // place, then reads it again: no change is left. Raises TableError,
    // writing nothing, when another program changed the file since it was
    // read, so that its change is never lost unseen, or when the user may not
    // write the file. With no change, nothing is written.
    void save();
    // Writes the bytes with the changes under another name, which from then
    // on is this file's: no change is left. Raises TableError for a file the
    // user may not write, writing nothing.
    void saveAs(const std::string &name);
    // Reads the file again; the changes are dropped.
    void reload();

private:
    void map();
    // The bytes with the changes into the named file, whole or not at all;
    // the view is let go before the file takes its place, and made again.
    void writeTo(const std::string &name);
    // map() after the view was let go; where the file cannot be mapped, an
    // empty view stands in, and the error goes on.
    void mapAgain();
    // Copies bytes of the file's own, false where they are gone.
    bool readOwn(std::size_t offset, std::size_t size, char *to) const;
    // Lays the changes made here over the file's own bytes from `offset`.
    void overlayChanges(std::size_t offset, std::string &bytes) const;
    // Keeps the file's own bytes where the changes are, before a save
    // writes over them.
    void keepOpened();

    std::string m_name;
    std::unique_ptr<MappedFile> m_file;
    std::map<std::size_t, char> m_changes;   // offset -> the byte written there
    // The bytes as opened where a save changed them: a patch is made
    // against them, and the rest of the file on disk is as opened.
    std::map<std::size_t, char> m_opened;
};

} // namespace table
