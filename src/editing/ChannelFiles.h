#pragma once
// The file names of the channel dialog: a channel's picture is saved beside a name of the user's
// choosing, with the channel's suffix and the source file's extension ("IMG_0012.jpg" and
// "_Red" give "IMG_0012_Red.jpg"). File names are the bytes the engine takes.

#include <string>
#include <string_view>

namespace pictaro {

// `name` (a bare name or a path) without the extension of its last component: the part from
// the last dot after the last '/'; a name without such a dot is returned whole.
std::string IEStripExtension(const std::string& name);
// The extension of `name`'s last component with its dot (".jpg"); empty when it has none.
std::string IEExtensionOf(const std::string& name);

// `name` without its extension, then `suffix`, then the extension of `sourceName`.
std::string IEChannelFileName(const std::string& name, std::string_view suffix, const std::string& sourceName);

}  // namespace pictaro
