#pragma once
// The message shown over play: a title, a text and the world steps it stays up (0 = not shown).

#include <cstdint>
#include <string>
#include <utility>

// The Windows headers define MessageBox as a macro; it would rename this type in some files only.
#ifdef MessageBox
#undef MessageBox
#endif

namespace romp {

struct MessageBox {
    std::string title;
    std::string text;
    std::int32_t ticks = 0;

    void show(std::string newTitle, std::string newText, std::int32_t newTicks) {
        title = std::move(newTitle);
        text = std::move(newText);
        ticks = newTicks;
    }
    bool shown() const { return ticks > 0; }
};

} // namespace romp
