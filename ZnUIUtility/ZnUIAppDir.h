#pragma once

#include <QString>

namespace ZnUI {

// The application directory for the library's data files. Same rule as the
// platform layer (which this library does not link): ZNCG_APP_DIR when set,
// otherwise the program's folder.
QString appDir();

}  // namespace ZnUI
