// Where encoding's choice is the only one, so that the fewest bytes need no
// path over every place of the text and the bytes need no decoding back.
//
// At a place of the text the steps are the texts of the keys that start it
// (each on the key encoding takes for it), "<$XX>" and "{/}". A shorter step
// than the longest that ends where the next character starts no step at all
// leads nowhere: no way of covering the text goes through there. So where
// every shorter step at a key's text ends so (a fact of the text alone) and
// nothing longer starts there, every way of covering the text takes that
// key there, the fewest bytes and greedy encoding alike.

#include "codec/Codec.h"

#include "text/HexDigits.h"

namespace table {

namespace {

// Whether `text` is the start of a "<$XX>" and no more of it.
bool startsEscape(std::string_view text)
{
    static constexpr std::string_view Shape = "<$";
    if (text.empty() || text.size() >= 5 || !Shape.starts_with(text.substr(0, std::min<std::size_t>(2, text.size()))))
        return false;
    for (std::size_t i = 2; i < text.size(); ++i)
        if (HexDigitOf(text[i]) < 0)
            return false;
    return true;
}

} // namespace

const Codec::StepFacts &Codec::stepFacts() const
{
    std::call_once(m_facts->found, [this] {
        StepFacts &facts = *m_facts;
        const Found end = endKey();
        for (unsigned byte = 0; byte < 256; ++byte)
            facts.startsStep[byte] = m_first.m_byText.next(PrefixTree::Root, static_cast<unsigned char>(byte)) != PrefixTree::None
                                     || m_later->m_byText.next(PrefixTree::Root, static_cast<unsigned char>(byte)) != PrefixTree::None;
        facts.startsStep['<'] = true;
        facts.startsStep['{'] = facts.startsStep['{'] || bool(end);
        for (const bool later : {false, true}) {
            std::vector<std::uint8_t> &of = later ? facts.later : facts.first;
            const std::size_t n = (later ? m_later->m_keys : m_first.m_keys).size();
            of.resize(n);
            for (std::uint32_t i = 0; i < n; ++i)
                of[i] = findFacts(found(later, i), end, facts.startsStep);
        }
    });
    return *m_facts;
}

std::uint8_t Codec::findFacts(Found key, Found end, const std::array<bool, 256> &startsStep) const
{
    const std::string &text = key.text();
    std::uint8_t facts = longerBytes(key->bytes) ? 0 : ReadsBack;
    bool goesOn = startsEscape(text) || (end && text.size() < EndMarker.size() && EndMarker.starts_with(text));
    for (const PrefixTree *tree : {&m_first.m_byText, &m_later->m_byText}) {
        PrefixTree::Node node = PrefixTree::Root;
        for (std::size_t i = 0; i < text.size() && node != PrefixTree::None; ++i)
            node = tree->next(node, static_cast<unsigned char>(text[i]));
        goesOn = goesOn || (node != PrefixTree::None && tree->goesOn(node));
    }
    if (goesOn)
        facts |= GoesOn;
    // An escape or "{/}" within the text is a step of its own there, whose
    // choice against the key's the fewest bytes may decide otherwise.
    bool alone = textKey(text).key == &*key && !text.starts_with("<$");
    if (text.starts_with(EndMarker))
        alone = alone && text == EndMarker && end && end.part == key.part && end.key == key.key;
    std::vector<TextMatch> shorter;
    if (alone)
        textMatches(text, shorter);
    for (const TextMatch &match : shorter)
        alone = alone && (match.length == text.size() || !startsStep[static_cast<unsigned char>(text[match.length])]);
    return alone ? facts | Alone : facts;
}

bool Codec::longerBytes(std::string_view bytes) const
{
    if (bytes.size() == 1)
        return m_bytes[static_cast<unsigned char>(bytes[0])].longer;
    for (const PrefixTree *tree : {&m_first.m_multi, &m_later->m_multi}) {
        PrefixTree::Node node = PrefixTree::Root;
        for (std::size_t i = 0; i < bytes.size() && node != PrefixTree::None; ++i)
            node = tree->next(node, static_cast<unsigned char>(bytes[i]));
        if (node != PrefixTree::None && tree->goesOn(node))
            return true;
    }
    return false;
}

bool Codec::nothingLonger(std::string_view text, std::size_t length, bool hasEnd) const
{
    if (length < 5 && EscapedByteAt(text))
        return false;
    if (hasEnd && length < EndMarker.size() && text.starts_with(EndMarker))
        return false;
    return longestText(text).second <= length;
}

Codec::OnlyStep Codec::onlyStep(std::string_view text) const
{
    const StepFacts &facts = stepFacts();
    const auto [best, length] = longestText(text);
    if (length < 5 && text.starts_with('<'))
        if (const auto byte = EscapedByteAt(text))
            return length == 0 ? OnlyStep{OnlyStep::Escape, 5, nullptr, nullptr, byteReadsBack(*byte)} : OnlyStep{};
    if (length < EndMarker.size() && text.starts_with(EndMarker))
        if (const Found end = endKey())
            return length == 0 ? OnlyStep{OnlyStep::End, EndMarker.size(), nullptr, nullptr,
                                          bool(factsOf(facts, end) & ReadsBack)}
                               : OnlyStep{};
    if (!best || !(factsOf(facts, best) & Alone))
        return {};
    std::size_t escapes = 0;
    while (escapes < best->parameters && EscapedByteAt(text.substr(std::min(text.size(), length + 5 * escapes))))
        ++escapes;
    // A parameter typed as its format says is greedy encoding's alone.
    if (escapes < best->parameters && !best->formats.empty())
        return {};
    return {OnlyStep::Key, length, &*best, &best.text(),
            (factsOf(facts, best) & ReadsBack) && escapes == best->parameters};
}

bool Codec::encodesBackSurely(std::string_view bytes, std::string_view text) const
{
    const StepFacts &facts = stepFacts();
    const bool hasEnd = bool(endKey());
    std::size_t t = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::string_view rest = text.substr(t);
        const Found key = matchKey(bytes.substr(at));
        if (!key) {
            // "<$XX>" is the only step where no text starts.
            if (EscapedByteAt(rest) != static_cast<unsigned char>(bytes[at]) || longestText(rest).second != 0)
                return false;
            ++at;
            t += 5;
            continue;
        }
        const std::string &keyText = key.text();
        const std::uint8_t keyFacts = factsOf(facts, key);
        if (!(keyFacts & Alone) || !rest.starts_with(keyText)
            || ((keyFacts & GoesOn) && !nothingLonger(rest, keyText.size(), hasEnd)))
            return false;
        at += key->bytes.size();
        t += keyText.size();
        for (std::size_t p = 0; p < key->parameters && at < bytes.size(); ++p, ++at, t += 5)
            if (EscapedByteAt(text.substr(t)) != static_cast<unsigned char>(bytes[at]))
                return false;
    }
    return t == text.size();
}

} // namespace table
