#pragma once

#include "sprites-text-menus/AtlasNode.h"
#include "sprites-text-menus/LabelProtocol.h"

#include <string>

namespace tesmo
{

// A one-line label of single-byte characters drawn side by side from a char map: an
// image cut into equal cells holding consecutive character codes, row by row, from
// a first character. No line breaks, kerning or alignment.
class LabelAtlas : public AtlasNode, public LabelProtocol
{
public:
    // An empty label, to be initialised with initWithString.
    static LabelAtlas* create();
    // Null when the image cannot be loaded.
    static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);
    // From a char-map property list ("textureFilename", "itemWidth", "itemHeight",
    // "firstChar"); null when the list or its image cannot be loaded.
    static LabelAtlas* create(const std::string& string, const std::string& fntFile);

    bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                        int itemHeight, int startCharMap);
    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& string, const std::string& fntFile);

    // A string longer than the atlas holds grows it; one longer than any atlas holds
    // is refused with a log line.
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    void updateColor() override;
    std::string getDescription() const override;

protected:
    LabelAtlas() = default;
    ~LabelAtlas() override = default;

    std::string _string;
    int _mapStartChar = 0;
};

} // namespace tesmo
