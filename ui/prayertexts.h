#pragma once

#include <QString>

namespace ui::prayer {

// The texts the three pictures show, for those who cannot see them: read
// from the picture generator's own data files, which are compiled into the
// program, so that both have one source. Lines break where the pictures
// break them.

// The basmala: one line of fully vowelled Arabic.
QString basmalaText();
// The prayer in fully vowelled Arabic: five lines, rings (U+25CB) at the
// ends of its phrases, as the picture draws them.
QString arabicText();
// The prayer in Turkish letters: seven lines, each reading mark as the plain
// letter it marks.
QString transliterationText();

} // namespace ui::prayer
