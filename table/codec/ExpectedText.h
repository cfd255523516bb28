#pragma once

#include <string>
#include <string_view>

namespace table {

// What decoding should give back of an encoded text: the text, except that
// a "<$XX>" or a "{/}" comes back as whatever its bytes decode to, and a
// label typed without its line breaks with them. Made only from the first
// piece that comes back otherwise: until then it is the text itself.
class ExpectedText
{
public:
    explicit ExpectedText(std::string_view text) : m_text(text) {}

    // The piece of the text at `at`, `length` bytes, comes back as `back`.
    void add(std::size_t at, std::size_t length, std::string_view back)
    {
        if (m_asText && back.size() == length && m_text.compare(at, length, back) == 0)
            return;
        if (m_asText)
            m_expected.assign(m_text.substr(0, at));
        m_asText = false;
        m_expected += back;
    }

    // The piece comes back as itself.
    void keep(std::size_t at, std::size_t length)
    {
        if (!m_asText)
            m_expected.append(m_text, at, length);
    }

    std::string_view text() const { return m_asText ? m_text : std::string_view(m_expected); }

private:
    std::string_view m_text;
    std::string m_expected;
    bool m_asText = true;
};

} // namespace table
