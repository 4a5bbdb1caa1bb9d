/*
 * Serves one-line texts from a fixed table built into the program. One function draws an index and
 * the other turns an index into its text, so a caller can draw at random or ask for a particular
 * line. Both take their limits from the table's size and so agree on which indices exist. The
 * random generator is the only state kept between calls.
 */
#include "modules/Quotes.h"

#include <array>
#include <random>

namespace {

// Shared by the last three entries, indices 37 to 39, so a change here changes all three; together
// they come up in 3 of 40 draws, a joke in 1 of 40. Adding or removing a line means changing the
// 40 too: too many entries do not compile, too few leave null pointers at the end, from which
// GetQuote cannot build a string.
constexpr const char* kTip = "To make Tarvik your default editor for ASP,HTML,or TXT choose View/Options/File Types "
                             "from Explorer, and delete current editor.";

// The tip appears three times so it comes up more often than any single joke.
constexpr std::array<const char*, 40> kQuotes = {
    "Tarvik says: Be nice to your kids. They'll choose your nursing home.",
    "Tarvik says: Beauty is in the eye of the beer holder...",
    "Tarvik says: 3 kinds of people: those who can count & those who can't.",
    "Tarvik says: Why is \"abbreviation\" such a long word?",
    "Tarvik says: For people who like peace and quiet: a phoneless cord.",
    "Tarvik says: I used up all my sick days, so I'm calling in dead.",
    "Tarvik says: Mental Floss prevents Moral Decay.",
    "Tarvik says: Madness takes its toll. Please have exact change.",
    "Tarvik says: A conclusion is simply the place where you got tired of thinking.",
    "Tarvik says: I don't have a solution but I admire the problem.",
    "Tarvik says: Don't be so open-minded your brains fall out.",
    "Tarvik says: If at first you DO succeed, try not to look astonished!",
    "Tarvik says: Diplomacy is the art of saying \"Nice doggie!\"... till you can find a rock.",
    "Tarvik says: Diplomacy - the art of letting someone have your way.",
    "Tarvik says: If one synchronized swimmer drowns, do the rest have to drown too?",
    "Tarvik says: If things get any worse, I'll have to ask you to stop helping me.",
    "Tarvik says: If I want your opinion, I'll ask you to fill out the necessary forms.",
    "Tarvik says: Don't look back, they might be gaining on you.",
    "Tarvik says: It's not hard to meet expenses, they're everywhere.",
    "Tarvik says: Help Wanted: Telepath. You know where to apply.",
    "Tarvik says: Look out for #1. Don't step in #2 either.",
    "Tarvik says: Budget: A method for going broke methodically.",
    "Tarvik says: Car service: If it ain't broke, we'll break it.",
    "Tarvik says: Shin: A device for finding furniture in the dark.",
    "Tarvik says: Do witches run spell checkers?",
    "Tarvik says: Demons are a Ghouls best Friend.",
    "Tarvik says: Copywight 1994 Elmer Fudd. All wights wesewved.",
    "Tarvik says: Dain bramaged.",
    "Tarvik says: Headline: Bear takes over Disneyland in Pooh D'Etat!",
    "Tarvik says: What has four legs and an arm? A happy pit bull.",
    "Tarvik says: Cannot find REALITY.SYS. Universe halted.",
    "Tarvik says: COFFEE.EXE Missing - Insert Cup and Press Any Key.",
    "Tarvik says: Buy a Pentium 586/90 so you can reboot faster.",
    "Tarvik says: 2 + 2 = 5 for extremely large values of 2.",
    "Tarvik says: Computers make very fast, very accurate mistakes.",
    "Tarvik says: Computers are not intelligent. They only think they are.",
    "Tarvik says: My software never has bugs. It just develops random features.",
    kTip,
    kTip,
    kTip,
};

} // namespace

std::string GetQuote(uint32_t index)
{
    // The index is unsigned, so this one test also catches a negative number converted on the way
    // in: -1 arrives as 4294967295. Index 39 still passes, 40 gives the empty string.
    if (index >= kQuotes.size())
        return {};
    return kQuotes[index];
}

uint32_t RandomQuoteIndex()
{
    // Seeded once per process, so each start of the editor shows a different line.
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive, hence the - 1: without it 40 could be drawn, and GetQuote would
    // answer with an empty string. Draws are independent, so the same index can come twice in a
    // row.
    std::uniform_int_distribution<uint32_t> pick(0, static_cast<uint32_t>(kQuotes.size() - 1));
    return pick(generator);
}
