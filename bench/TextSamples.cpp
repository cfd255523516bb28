/*
 * Generates repeatable game-like text and what is needed to encode it. SampleStrings draws words
 * into sentences and sentences into strings, SampleScript gives those strings address ranges one
 * after another, and SampleTable supplies their codes. The ranges are right only while the table
 * writes each character, and "{/}", as one byte, so the two must change together.
 */
#include "TextSamples.h"

#include "text/HexDigits.h"

#include <random>
#include <string_view>

namespace {

// A word's place is its rank, and so its frequency: moving or inserting one changes all the
// generated text.
const char *const EnglishWords[] = {
    "the", "you", "to", "of", "and", "a", "is", "in", "it", "that", "I", "for", "have", "this", "be", "with",
    "your", "on", "we", "are", "not", "can", "do", "will", "my", "what", "me", "at", "all", "there", "here",
    "from", "must", "they", "he", "she", "his", "her", "but", "know", "an", "one", "was", "if", "so", "out",
    "up", "go", "get", "now", "come", "take", "find", "king", "sword", "castle", "dragon", "gold", "door",
    "key", "hero", "world", "magic", "potion", "village", "forest", "dark", "light", "power", "quest",
    "friend", "enemy", "battle", "where", "help", "please", "thank", "look", "time", "people", "would",
    "could", "their", "about", "some", "them", "then", "more", "way", "see", "been", "who", "its", "long",
    "down", "day", "made", "may", "part", "water", "call", "first", "number", "other", "many", "these",
    "when", "which", "each", "said", "how", "like", "into", "has", "two", "only", "little", "very", "after",
    "thing", "through", "great", "again", "before", "never", "shall", "return", "remember", "treasure",
    "mountain", "princess", "monster", "weapon", "armor", "north", "south", "everything", "nothing",
};

const char *const PolishWords[] = {
    "i", "w", "nie", "na", "się", "z", "to", "że", "do", "jest", "o", "jak", "a", "co", "ale", "po", "tak",
    "jego", "od", "za", "by", "już", "go", "tylko", "mnie", "czy", "ten", "mi", "ja", "tym", "jej", "dla",
    "było", "przez", "jeszcze", "gdy", "być", "może", "bardzo", "ty", "tu", "był", "kiedy", "ich", "pan",
    "sobie", "wszystko", "teraz", "tego", "nas", "mam", "też", "coś", "wiem", "ma", "tam", "gdzie",
    "trzeba", "miecz", "król", "zamek", "smok", "złoto", "drzwi", "klucz", "bohater", "świat", "magia",
    "mikstura", "wioska", "las", "ciemność", "światło", "moc", "przyjaciel", "wróg", "bitwa", "musisz",
    "wiesz", "tutaj", "pomóż", "proszę", "dziękuję", "weź", "drogę", "żeby", "który", "która", "które",
    "będzie", "więc", "dzień", "noc", "człowiek", "ludzie", "potem", "zawsze", "nigdy", "chcę", "możesz",
    "idź", "szukaj", "znajdź", "skarb", "złoty", "wielki", "mały", "stary", "nowy", "dobry", "zły",
    "serce", "ręka", "głowa", "oczy", "woda", "ogień", "ziemia", "niebo", "gwiazda", "księżyc", "słońce",
    "królestwo", "księżniczka", "potwór", "zbroja", "północ", "południe", "niczego", "pamiętaj", "wróć",
};

// The order here sets the codes that SampleTable gives out.
const char *const PolishLetters[] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż",
                                     "Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"};

// The word with its first letter in capitals (ASCII letters only: the
// samples' words begin with one, or are left as they are).
std::string capitalised(std::string_view word)
{
    std::string result(word);
    if (!result.empty() && result[0] >= 'a' && result[0] <= 'z')
        result[0] = static_cast<char>(result[0] - 'a' + 'A');
    return result;
}

template <std::size_t N>
std::string sentence(const char *const (&words)[N], std::mt19937 &random, std::discrete_distribution<std::size_t> &rank)
{
    std::string text = capitalised(words[rank(random)]);
    // Three to twelve words follow the first, so a sentence has 4 to 13. The order of the draws
    // matters too: another one in between would change all the text after it.
    for (std::size_t n = 3 + random() % 10; n > 0; --n) {
        text += random() % 9 == 0 ? ", " : " ";
        text += words[rank(random)];
    }
    // The repeated full stop makes it end half of the sentences.
    static const char *const Ends[] = {".", ".", ".", "!", "?", "..."};
    return text + Ends[random() % std::size(Ends)];
}

template <std::size_t N>
std::vector<std::string> strings(const char *const (&words)[N], std::size_t size)
{
    // The fixed seed gives each run the same strings, so that timings and sizes can be compared.
    std::mt19937 random(35);
    std::vector<double> weights;
    // Weights 1, 1/2, 1/3 and so on: the second word comes half as often as the first.
    for (std::size_t i = 0; i < N; ++i)
        weights.push_back(1.0 / double(i + 1));
    std::discrete_distribution<std::size_t> rank(weights.begin(), weights.end());
    std::vector<std::string> result;
    // The string that reaches `size` is still finished, so the total may pass it; a size of 0
    // gives no strings.
    for (std::size_t total = 0; total < size;) {
        std::string text;
        std::size_t line = 0;
        for (std::size_t n = 1 + random() % 4; n > 0; --n) {
            const std::string next = sentence(words, random, rank);
            // A sentence is never split, so one longer than 40 stands alone on its line. The
            // length is in bytes, so Polish lines hold fewer characters.
            if (line > 0 && line + next.size() > 40) {
                text += '\n';
                line = 0;
            } else if (line > 0) {
                text += ' ';
                ++line;
            }
            text += next;
            line += next.size();
        }
        text += "{/}";
        total += text.size();
        result.push_back(std::move(text));
    }
    return result;
}

} // namespace

std::vector<std::string> SampleStrings(Language language, std::size_t size)
{
    return language == Language::English ? strings(EnglishWords, size) : strings(PolishWords, size);
}

std::string SampleScript(const std::vector<std::string> &strings)
{
    std::string script;
    std::size_t start = 0;
    for (const std::string &text : strings) {
        // Its bytes with a one-byte table: a byte a character, "{/}" one.
        std::size_t room = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so this counts
        // characters.
        for (const char c : text)
            room += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // "{/}" was counted as three but takes one byte. "Się{/}" counts 6, so its room is 4 and,
        // starting at 0, its range ends at 3. Each string must hold the token exactly once for
        // this to be right.
        room -= 2;
        script += "#JMP($" + table::HexNumber(start, 6) + ",$" + table::HexNumber(start + room - 1, 6) + ")\n";
        std::size_t from = 0;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            script += "//" + text.substr(from, end - from) + "\n";
        // The last line has no line break after it, so the loop leaves it for here. The text then
        // follows once more, uncommented.
        script += "//" + text.substr(from) + "\n" + text + "\n\n";
        start += room;
    }
    return script;
}

std::vector<table::TableKey> SampleTable()
{
    // Built by length, as the literal "\0" would make an empty key.
    std::vector<table::TableKey> keys{{std::string(1, '\0'), "{/}"}, {"\n", "{*}"}};
    for (int c = 0x20; c < 0x7F; ++c)
        keys.push_back({std::string(1, static_cast<char>(c)), std::string(1, static_cast<char>(c))});
    int byte = 1;
    for (const char *letter : PolishLetters) {
        keys.push_back({std::string(1, static_cast<char>(byte)), letter});
        // Steps over 0A, which is the line break's: the small letters take 01 to 09 and the
        // capitals 0B to 13.
        byte += byte == 9 ? 2 : 1;
    }
    return keys;
}
