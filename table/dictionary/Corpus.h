#pragma once

#include "codec/Codec.h"
#include "text/Unicode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace table::dictionary {

// The plain runs of texts, where proposals may stand: the texts cut at end
// tokens, line breaks, control codes and escaped bytes, laid one after
// another, with the steps the table already gives at each place.
class Corpus
{
public:
    static constexpr std::uint32_t Unreached = UINT32_MAX;

    struct Step
    {
        std::uint32_t length;   // bytes of text
        std::uint32_t bytes;    // bytes it encodes to
    };

    Corpus(const Codec &codec, const std::vector<std::string> &texts);

    const std::string &text() const { return m_text; }
    std::size_t runs() const { return m_runEnds.size(); }
    std::size_t runStart(std::size_t run) const { return run == 0 ? 0 : m_runEnds[run - 1]; }
    std::size_t runEnd(std::size_t run) const { return m_runEnds[run]; }
    // The run that holds offset `at`.
    std::size_t runOf(std::size_t at) const;
    // Whether a character starts at `at`.
    bool isCharacter(std::size_t at) const { return m_character[at]; }
    // Where the character at `at` ends.
    std::size_t characterEnd(std::size_t at) const;
    // The table's steps at `at`, within its run.
    const Step *stepsBegin(std::size_t at) const { return m_steps.data() + m_stepStarts[at]; }
    const Step *stepsEnd(std::size_t at) const { return m_steps.data() + m_stepStarts[at + 1]; }

private:
    void addText(const Codec &codec, std::string_view text);
    void addRun(const Codec &codec, std::string_view run);

    std::string m_text;
    std::vector<std::uint32_t> m_runEnds;
    std::vector<std::uint32_t> m_stepStarts{0};
    std::vector<Step> m_steps;
    std::vector<bool> m_character;   // a character starts here
};

} // namespace table::dictionary
