#include "dictionary/Corpus.h"

#include <algorithm>

namespace table::dictionary {

namespace {

// Whether a key stands for plain text, which a proposal may take the place of.
bool isPlain(const TableKey &key)
{
    return key.role == TableKey::Role::Text && !IsEndKey(key) && !IsLineBreakKey(key);
}

// The length of what cuts a run at the start of `text` (a line break, an
// end token, an escaped byte, a control code or marker by its text, a
// backslash, which a key's text reads as the start of "\n"); 0 for none.
std::size_t cutAt(const Codec &codec, std::string_view text, std::vector<Codec::TextMatch> &matches)
{
    if (text[0] == '\n' || text[0] == '\\')
        return 1;
    if (text.starts_with(EndMarker) || text.starts_with(LineBreakMarker))
        return EndMarker.size();
    if (EscapedByteAt(text))
        return 5;
    codec.textMatches(text, matches);
    std::size_t length = 0;
    for (const Codec::TextMatch &match : matches)
        if (!isPlain(*match.key))
            length = std::max(length, match.length);
    return length;
}

} // namespace

Corpus::Corpus(const Codec &codec, const std::vector<std::string> &texts)
{
    for (const std::string &text : texts)
        addText(codec, text);
}

void Corpus::addText(const Codec &codec, std::string_view text)
{
    std::vector<Codec::TextMatch> matches;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t cut = cutAt(codec, text.substr(at), matches)) {
            addRun(codec, text.substr(start, at - start));
            at += cut;
            start = at;
        } else {
            at += CharacterLength(text.substr(at), Encoding::Utf8);
        }
    }
    addRun(codec, text.substr(start));
}

void Corpus::addRun(const Codec &codec, std::string_view run)
{
    if (run.empty())
        return;
    m_text += run;
    std::vector<Codec::TextMatch> matches;
    std::size_t next = 0;   // where the next character starts
    for (std::size_t at = 0; at < run.size(); ++at) {
        m_character.push_back(at == next);
        if (at == next) {
            const std::size_t length = CharacterLength(run.substr(at), Encoding::Utf8);
            next = at + length;
            codec.textMatches(run.substr(at), matches);
            bool single = false;
            for (const Codec::TextMatch &match : matches) {
                if (!isPlain(*match.key))
                    continue;
                m_steps.push_back({std::uint32_t(match.length), std::uint32_t(match.key->bytes.size())});
                single = single || match.length == length;
            }
            // A character with no key of its own is counted as a byte: a
            // proposal may be the only way to write it.
            if (!single)
                m_steps.push_back({std::uint32_t(length), 1});
        }
        m_stepStarts.push_back(std::uint32_t(m_steps.size()));
    }
    m_runEnds.push_back(std::uint32_t(m_text.size()));
}

std::size_t Corpus::runOf(std::size_t at) const
{
    return std::size_t(std::upper_bound(m_runEnds.begin(), m_runEnds.end(), at) - m_runEnds.begin());
}

std::size_t Corpus::characterEnd(std::size_t at) const
{
    std::size_t end = at + 1;
    while (end < m_text.size() && !m_character[end])
        ++end;
    return end;
}

} // namespace table::dictionary
