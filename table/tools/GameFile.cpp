#include "tools/GameFile.h"

#include "model/TableError.h"
#include "text/Figures.h"

#include <algorithm>
#include <cstring>

namespace table {

namespace {

// How much of the file one step of a save holds, and of a search.
constexpr std::size_t Chunk = 4u << 20;
constexpr std::size_t SearchChunk = 256u << 10;

} // namespace

GameFile::GameFile(const std::string &name) : m_name(name)
{
    map();
}

GameFile::~GameFile() = default;

void GameFile::map()
{
    auto file = std::make_unique<MappedFile>(m_name);
    if (file->bytes().empty())
        throw TableError("plik jest pusty, nie ma w nim czego pokazać", m_name);
    m_file = std::move(file);
}

bool GameFile::readOwn(std::size_t offset, std::size_t size, char *to) const
{
    return m_file->copy(offset, size, to);
}

std::string GameFile::read(std::size_t offset, std::size_t size) const
{
    const std::size_t all = m_file->bytes().size();
    if (offset >= all)
        return {};
    size = std::min(size, all - offset);
    std::string bytes(size, '\0');
    if (!readOwn(offset, size, bytes.data())) {
        // Cut meanwhile: what is still there, if anything.
        const std::size_t now = std::min(m_file->sizeNow(), all);
        if (offset >= now)
            return {};
        bytes.resize(std::min(size, now - offset));
        if (!readOwn(offset, bytes.size(), bytes.data()))
            return {};
    }
    overlayChanges(offset, bytes);
    return bytes;
}

namespace {

void overlay(const std::map<std::size_t, char> &bytesAt, std::size_t offset, std::string &bytes)
{
    for (auto it = bytesAt.lower_bound(offset); it != bytesAt.end() && it->first < offset + bytes.size(); ++it)
        bytes[it->first - offset] = it->second;
}

} // namespace

void GameFile::overlayChanges(std::size_t offset, std::string &bytes) const
{
    overlay(m_changes, offset, bytes);
}

std::string GameFile::readOpened(std::size_t offset, std::size_t size) const
{
    const std::size_t all = m_file->bytes().size();
    if (offset >= all)
        return {};
    std::string bytes(std::min(size, all - offset), '\0');
    if (!readOwn(offset, bytes.size(), bytes.data()))
        throw TableError("inny program skrócił plik: tych bajtów już w nim nie ma", m_name);
    overlay(m_opened, offset, bytes);
    return bytes;
}

std::vector<std::pair<std::size_t, std::size_t>> GameFile::changedSinceOpened() const
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const auto add = [&](std::size_t offset) {
        if (!ranges.empty() && ranges.back().second == offset)
            ++ranges.back().second;
        else
            ranges.emplace_back(offset, offset + 1);
    };
    auto change = m_changes.begin(), opened = m_opened.begin();
    while (change != m_changes.end() || opened != m_opened.end()) {
        if (opened == m_opened.end() || (change != m_changes.end() && change->first < opened->first)) {
            add((change++)->first);
        } else {
            if (change != m_changes.end() && change->first == opened->first)
                ++change;
            add((opened++)->first);
        }
    }
    return ranges;
}

void GameFile::keepOpened()
{
    for (const auto &[offset, byte] : m_changes) {
        if (m_opened.contains(offset))
            continue;
        char own = 0;
        if (!readOwn(offset, 1, &own))
            throw TableError("inny program skrócił plik w czasie zapisu; nic nie zapisano", m_name);
        m_opened.emplace(offset, own);
    }
}

FileString GameFile::stringAt(const Codec &codec, std::size_t offset) const
{
    return {offset, stringBytesAt(codec, offset).size()};
}

std::string GameFile::stringBytesAt(const Codec &codec, std::size_t offset) const
{
    // Most strings end in their first few bytes: the rest is read only for
    // one that runs on.
    for (std::size_t most = 256;; most *= 4) {
        std::string bytes = read(offset, std::min(most, MaxString));
        const std::size_t length = StringLength(codec, bytes);
        if (length < bytes.size() || bytes.size() < most || most >= MaxString) {
            bytes.resize(length);
            return bytes;
        }
    }
}

std::vector<FileString> GameFile::strings(const Codec &codec, std::size_t offset, std::size_t end) const
{
    const std::string bytes = read(offset, std::min(end, size()) - std::min(offset, end));
    std::vector<FileString> strings;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = StringLength(codec, std::string_view(bytes).substr(at));
        strings.push_back({offset + at, length});
        at += length;
    }
    return strings;
}

std::vector<std::size_t> GameFile::find(std::string_view bytes, std::size_t maxHits) const
{
    std::vector<std::size_t> hits;
    if (bytes.empty())
        return hits;
    // Chunk by chunk, each small enough to be searched while the copy is
    // still in the cache, and overlapping the next by all but one byte of
    // what is looked for, so that a place across two chunks is found once.
    for (std::size_t at = 0; at < size() && hits.size() < maxHits; at += SearchChunk) {
        const std::string chunk = read(at, SearchChunk + bytes.size() - 1);
        const std::string_view view(chunk);
        for (std::size_t from = 0; hits.size() < maxHits;) {
            from = view.find(bytes, from);
            if (from == std::string_view::npos)
                break;
            hits.push_back(at + from);
            ++from;
        }
    }
    return hits;
}

namespace {

// The size of the pattern's match at the start of `bytes`, or 0.
std::size_t MatchAt(const GameFile::Pattern &pattern, std::string_view bytes)
{
    std::size_t at = 0;
    for (const std::vector<std::string> &place : pattern) {
        const auto fits = std::find_if(place.begin(), place.end(),
                                       [&](const std::string &one) { return bytes.substr(at).starts_with(one); });
        if (fits == place.end())
            return 0;
        at += fits->size();
    }
    return at;
}

} // namespace

std::vector<std::pair<std::size_t, std::size_t>> GameFile::findAny(const Pattern &pattern, std::size_t maxHits) const
{
    std::vector<std::pair<std::size_t, std::size_t>> hits;
    std::size_t longest = 0;
    for (const std::vector<std::string> &place : pattern) {
        std::size_t most = 0;
        for (const std::string &one : place)
            most = std::max(most, one.size());
        longest += most;
    }
    if (longest == 0)
        return hits;
    // As find(): chunks overlapping by all but one byte of the longest match.
    for (std::size_t at = 0; at < size() && hits.size() < maxHits; at += SearchChunk) {
        const std::string chunk = read(at, SearchChunk + longest - 1);
        const std::string_view view(chunk);
        for (std::size_t from = 0; from < std::min(SearchChunk, view.size()) && hits.size() < maxHits; ++from)
            if (const std::size_t match = MatchAt(pattern, view.substr(from)); match > 0)
                hits.emplace_back(at + from, match);
    }
    return hits;
}

std::string GameFile::write(std::size_t offset, std::string_view bytes)
{
    if (offset > size() || bytes.size() > size() - offset)
        throw TableError("zapis sięga poza koniec pliku (plik ma " + ByteCount(size()) + ")", m_name);
    std::string own(bytes.size(), '\0');
    if (!readOwn(offset, own.size(), own.data()))
        throw TableError("inny program skrócił plik: tych bajtów już w nim nie ma", m_name);
    std::string before = own;
    overlayChanges(offset, before);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == own[i])
            m_changes.erase(offset + i);
        else
            m_changes[offset + i] = bytes[i];
    }
    return before;
}

Placement GameFile::place(const Codec &codec, std::string_view text, Encoding encoding, std::size_t start,
                          std::size_t size) const
{
    return PlaceText(codec, text, encoding, read(start, size));
}

GameFile::OnDisk GameFile::onDisk() const
{
    const std::optional<FileStamp> now = StampOf(m_name);
    if (m_file->sizeNow() < size())
        return OnDisk::Shortened;
    if (!now)
        return OnDisk::Gone;
    return *now == m_file->stamp() ? OnDisk::Same : OnDisk::Changed;
}

void GameFile::save()
{
    if (onDisk() != OnDisk::Same)
        throw TableError("inny program zmienił plik od jego odczytania; zapis nadpisałby te zmiany, "
                         "więc nic nie zapisano. Wczytaj plik ponownie",
                         m_name);
    if (m_changes.empty())
        return;
    // The folder would let a new file take the place of one the user may
    // not write.
    if (!MayWrite(m_name))
        throw TableError("plik jest tylko do odczytu", m_name);
    // Kept though the save fails: they are the bytes on disk then too.
    keepOpened();
    writeTo(m_name);
    m_changes.clear();
    mapAgain();
}

void GameFile::mapAgain()
{
    try {
        map();
    } catch (...) {
        // Nothing to show, and a stamp that tells the window the file is not
        // what it was: it offers to read the file again.
        m_file = std::make_unique<MappedFile>();
        throw;
    }
}

void GameFile::saveAs(const std::string &name)
{
    if (!MayWrite(name))
        throw TableError("plik jest tylko do odczytu", name);
    // Kept though the save fails: they are the bytes on disk then too.
    keepOpened();
    writeTo(name);
    m_name = name;
    m_changes.clear();
    mapAgain();
}

void GameFile::writeTo(const std::string &name)
{
    AtomicFile out(name);
    for (std::size_t at = 0; at < size(); at += Chunk) {
        const std::string bytes = read(at, Chunk);
        if (bytes.size() != std::min(Chunk, size() - at))
            throw TableError("inny program skrócił plik w czasie zapisu; nic nie zapisano", m_name);
        out.write(bytes);
    }
    // Windows refuses to put a file in the place of one that has a view
    // mapped: the view goes first, and is made again whatever the commit
    // does. A failed commit leaves the old file, mapped again, with the
    // changes still over it.
    m_file.reset();
    try {
        out.commit();
    } catch (...) {
        mapAgain();
        throw;
    }
}

void GameFile::reload()
{
    map();
    m_changes.clear();
    m_opened.clear();
}

} // namespace table
