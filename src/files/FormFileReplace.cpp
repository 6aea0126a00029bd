#include "files/FormFileReplace.h"

namespace pictaro {

// Not built yet: the dialog comes with the move and copy commands. Until then every clash stops.
TReplaceAnswer askFileReplace(QWidget*, const TLangChanger*, const TReplaceQuestion&) { return {}; }

}  // namespace pictaro
