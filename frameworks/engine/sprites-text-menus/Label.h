#pragma once

#include "core/Colors.h"
#include "core/math/Mat4.h"
#include "core/math/Rect.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "renderer/CustomCommand.h"
#include "renderer/FontDefinition.h"
#include "sprites-text-menus/FontLetterDefinition.h"
#include "sprites-text-menus/LabelProtocol.h"
#include "sprites-text-menus/SpriteBatchNode.h"
#include "sprites-text-menus/TTFConfig.h"

#include <memory>
#include <string>
#include <vector>

namespace tesmo
{

class EventListenerCustom;
class FontAtlas;
class Sprite;
class Texture2D;

// Where a label's glyphs come from; the numbers are exchanged with scripts.
enum class LabelFontKind
{
    TTF = 0,
    BMFONT = 1,
    CHARMAP = 2,
    STRING_TEXTURE = 3,
};

enum class LabelEffectKind
{
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
};

// The engine's text node: one UTF-8 string in a TrueType font (plain, outlined or distance
// field), a bitmap font, a char map or the system font. Atlas fonts stamp one quad per letter
// into the batch node of the letter's glyph page (the label itself for page 0); the system font
// renders the whole text into one texture shown by a child sprite. Rebuilding waits for the next
// visit, getContentSize or getLetter.
class Label : public SpriteBatchNode, public LabelProtocol
{
public:
    static constexpr int DistanceFieldFontSize = 50;

    struct LetterInfo
    {
        FontLetterDefinition def;
        Vec2 position; // points, the letter's top-left corner
        Size contentSize;
        int atlasIndex = -1;
    };

    static Label* create();
    // Never fails.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the font file is missing or cannot be used.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment alignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                                   const TextHAlignment& alignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);

    // --- Font selection: a failure resets the label (system font, white, no effect) ---
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    // setTTFConfig, except that a font that cannot be used leaves the label as it was.
    bool setTTFConfigOrKeep(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    // Sizes that are not finite or not above 0 are refused.
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }

    // --- Text ---
    // Invalid UTF-8 is stored but the previous text stays shown.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _originalUTF8String; }
    int getStringLength() const { return static_cast<int>(_currentUTF16String.length()); }
    int getStringNumLines() const { return _currNumLines; }

    // --- Layout settings: each marks the content dirty only when the value changes ---
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // Ignored while a label width is set.
    void setMaxLineWidth(unsigned int maxLineWidth);
    unsigned int getMaxLineWidth() const { return _maxLineWidth; }
    void setWidth(unsigned int width) { setDimensions(width, _labelHeight); }
    unsigned int getWidth() const { return _labelWidth; }
    void setHeight(unsigned int height) { setDimensions(_labelWidth, height); }
    unsigned int getHeight() const { return _labelHeight; }
    void setDimensions(unsigned int width, unsigned int height);
    const Size& getDimensions() const { return _labelDimensions; }
    // Pixels; negative heights count as 0, values that are not finite are refused.
    void setLineHeight(float height);
    float getLineHeight() const;
    // Pixels; values that are not finite are refused.
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    void setClipMarginEnabled(bool clipEnabled) { _clipEnabled = clipEnabled; }
    bool isClipMarginEnabled() const { return _clipEnabled; }

    // --- Colour and effects ---
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();
    LabelEffectKind getCurrentEffect() const { return _currLabelEffect; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    // Pixels: the offset given, times the content scale factor.
    const Size& getShadowOffset() const { return _shadowOffset; }
    Color4B getShadowColor() const;
    int getOutlineSize() const { return _outlineSize; }
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    const FontDefinition& getFontDefinition() const { return _fontDefinition; }

    // --- Letters and content ---
    virtual void updateContent();
    // The sprite that moves, scales and colours one shown letter; null for the system font and
    // indices outside the shown letters.
    virtual Sprite* getLetter(int letterIndex);
    FontAtlas* getFontAtlas() { return _fontAtlas; }
    LabelFontKind getFontKind() const { return _currentLabelType; }
    // The text sprite of a system-font label, else null.
    Sprite* getTextSprite() const { return _textSprite; }
    // The batch node of each atlas page; entry 0 is the label.
    const std::vector<SpriteBatchNode*>& getPageBatchNodes() const { return _batchNodes; }
    const std::vector<LetterInfo>& getLetterInfos() const { return _lettersInfo; }
    int getShownLetterCount() const { return _limitShowCount; }

    // --- Node ---
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    using SpriteBatchNode::addChild;
    // Children come only from the label itself.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // Letters take no children: their quads would shift the letters' own.
    bool letsSpritesTakeChildren() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void updateColor() override;
    void setBlendFunc(const BlendFunc& blendFunc) override;

    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

protected:
    // Its cascade reaches only the text sprites, so it recomputes whole, which costs the same.
    bool cascadesPlainlyInto(Node* /*child*/) const override { return false; }
    explicit Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
                   TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false,
                   bool useA8Shader = false);
    ~Label() override;

    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    virtual bool alignText();
    virtual void updateShaderProgram();

    void reset();
    // The atlas of a configuration whose sizes are in range and whose font loads, else null.
    static FontAtlas* usableTTFAtlas(const TTFConfig& ttfConfig);
    void useTTFAtlas(FontAtlas* atlas, const TTFConfig& ttfConfig);
    void updateFont();
    void computeStringNumLines();
    void updateCurrentText();
    void computeHorizontalKernings(const std::u16string& text);
    // The kerning of code unit i in pixels; 0 without kernings.
    int kerningAt(size_t index) const;
    void updateQuads();
    void recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex);
    void recordPlaceholderInfo(int spriteIndex);
    void createSystemFontSprite();
    void drawTextSprite(Renderer* renderer, uint32_t parentFlags);
    void onDraw(const Mat4& transform, bool transformUpdated);
    void drawShadowPass();
    void drawAllPages();
    void updateLetterSpriteTransforms();
    void applyFontScale();
    // Undoes the font scale of a distance-field atlas when a font without one replaces it.
    void leaveDistanceField();
    void onFontAtlasPurged(FontAtlas* atlas);

    // Page batch nodes, text sprite and shadow node: the label holds one reference to each.
    void dropPagesFrom(size_t firstPage);
    void forgetTextSprite();
    void forgetShadowNode();
    // Letter sprites leave their pages before a layout and come back after it on their record's page.
    std::vector<Sprite*> detachLetterSprites();
    void reattachLetterSprites(std::vector<Sprite*>& letters);
    // Gives each page batch node its page's current texture, creating missing ones.
    void syncPageBatchNodes();

    std::string _bmFontPath;
    bool _isOpacityModifyRGB = false;
    bool _contentDirty = false;
    bool _systemFontDirty = false;
    std::string _systemFont;
    float _systemFontSize = 12.0f;
    LabelFontKind _currentLabelType = LabelFontKind::STRING_TEXTURE;
    std::vector<SpriteBatchNode*> _batchNodes;
    FontAtlas* _fontAtlas = nullptr;
    // The atlas's purge count at the last layout: a purge missed off stage shows as a difference.
    unsigned int _atlasPurgeCount = 0;
    std::vector<LetterInfo> _lettersInfo;
    TTFConfig _fontConfig;
    Sprite* _textSprite = nullptr;
    FontDefinition _fontDefinition;
    bool _compatibleMode = false;
    Sprite* _reusedLetter = nullptr;
    Rect _reusedRect;
    int _limitShowCount = 0;
    float _additionalKerning = 0.0f;
    float _commonLineHeight = 0.0f;
    bool _lineBreakWithoutSpaces = false;
    std::unique_ptr<int[]> _horizontalKernings;
    int _horizontalKerningCount = 0;
    unsigned int _maxLineWidth = 0;
    Size _labelDimensions;
    unsigned int _labelWidth = 0;
    unsigned int _labelHeight = 0;
    TextHAlignment _hAlignment;
    TextVAlignment _vAlignment;
    int _currNumLines = -1;
    std::u16string _currentUTF16String;
    std::string _originalUTF8String;
    float _fontScale = 1.0f;
    bool _useDistanceField;
    bool _useA8Shader;
    LabelEffectKind _currLabelEffect = LabelEffectKind::NORMAL;
    Color4B _effectColor = Color4B::BLACK;
    Color4F _effectColorF = Color4F::BLACK;
    int _uniformEffectColor = 0;
    int _uniformTextColor = 0;
    CustomCommand _customCommand;
    // What the queued command draws with: kept here so a steady frame allocates nothing.
    Mat4 _drawTransform;
    bool _drawTransformUpdated = false;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Mat4 _shadowTransform;
    Color3B _shadowColor = Color3B::BLACK;
    float _shadowOpacity = 0.0f;
    Sprite* _shadowNode = nullptr;
    int _outlineSize = 0;
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F::WHITE;
    bool _clipEnabled = false;
    bool _blendFuncDirty = false;
    bool _insideBounds = true;
    EventListenerCustom* _purgeTextureListener = nullptr;

    friend class LabelTextFormatter;
};

} // namespace tesmo
