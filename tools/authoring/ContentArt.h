#pragma once
// The episode's art from editable text sources: sprites and the front-end pictures.
//
// Sprite files (content/art/sprites/*.spr) hold text pixel art, one character per pixel:
//   # a comment line
//   sprite NAME              starts a sprite; its frames follow
//   frame [OFFSETX OFFSETY]  starts a frame; its pixel rows follow, all of one width
//   0123456789abcdef         pixel rows: a colour index per character, '.' transparent
//   sprite NAME mirror OTHER a sprite made of OTHER's frames flipped left to right
// Picture files (content/art/pictures/*.pic) describe one front-end map:
//   picture NAME             the map's name (every entry of its set is stored under it)
//   palette C0 ... C15       sixteen EGA colour numbers 0..63
//   border C                 optional border colour number
//   place SPRITE X Y         a sprite placement drawn over the picture
//   pixels                   the picture's rows follow: colour characters only, no '.'
// A picture is cut into 16 x 16 tiles, identical tiles stored once; its pixel size is kept as
// drawn and the last tile row or column is filled with colour 0.

#include "authoring/DatWriter.h"
#include "level/Graphics.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace romp::authoring {

struct ArtSprite {
    std::string name;
    std::vector<SpriteFrame> frames;
    std::string path; // the source file and the line of its "sprite" line, for messages
    int line = 0;
};

struct ArtPicture {
    std::string name;
    std::vector<std::uint8_t> egaColours; // 16 numbers
    std::optional<std::uint8_t> border;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width x height colour indices
    struct Placement {
        std::string sprite;
        int x = 0;
        int y = 0;
        int line = 0; // of the source, for messages
    };
    int line = 0; // of the picture's "picture NAME" line
    std::vector<Placement> placements;
};

// Parses the text of one sprite file; `path` names it in messages ("path:line: message").
// Mirrored sprites are resolved against `known` (sprites parsed before) and the file's own.
std::optional<std::vector<ArtSprite>> parseSpriteText(std::string_view text, const std::string& path,
                                                      const std::vector<ArtSprite>& known,
                                                      std::string* error = nullptr);

// Parses the text of one picture file.
std::optional<ArtPicture> parsePictureText(std::string_view text, const std::string& path,
                                           std::string* error = nullptr);

// The entries of one picture's map set: info, background layer, tiles, attributes, palette,
// sprite list and placements, all stored under the picture's name.
std::optional<std::vector<DatWriterEntry>> pictureEntries(const ArtPicture& picture, std::string* error = nullptr);

// Every sprite entry and every picture map set under contentDir/art, files read in name order.
std::optional<std::vector<DatWriterEntry>> buildArtEntries(const std::filesystem::path& contentDir,
                                                           std::string* error = nullptr);

} // namespace romp::authoring
