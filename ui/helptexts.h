#pragma once

#include <QString>

namespace ui::help {

// The author's contact addresses, on the reserved example domain.
inline constexpr char webAddress[] = "https://orvelan.example";
inline constexpr char emailAddress[] = "orvelan@orvelan.example";

// The texts of the help window's four boxes, built anew at each load.
QString usageText();        // F1
QString troubleText();      // F2
QString readingRulesText(); // okuma
QString contactLine();      // iletisim

} // namespace ui::help
