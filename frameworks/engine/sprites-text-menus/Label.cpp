/*
 * Shows a string either as quads cut from the pages of a shared font atlas or, without an atlas,
 * as one sprite rendered by the system font. Text and layout settings mostly raise dirty flags,
 * and the work happens later, when the label is visited, measured or asked for a letter.
 * updateContent then splits the two ways: alignText lets the formatter record letters in
 * _lettersInfo and turns them into quads, while createSystemFontSprite builds the sprite. The
 * label is itself the batch node for atlas page 0, and later pages are child batch nodes it owns,
 * so a glyph's textureID is an index into _batchNodes. A pending font change has to be applied
 * before the content is rebuilt, because it decides which way is taken. The label holds one
 * reference on its atlas and gives it back through FontAtlasCache.
 */
#include "sprites-text-menus/Label.h"

#include "core/Director.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/Log.h"
#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "platform/MissingFileLog.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "sprites-text-menus/Font.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/LabelTextFormatter.h"
#include "sprites-text-menus/Sprite.h"

#include <algorithm>
#include <cmath>

namespace tesmo
{

namespace
{

// A glyph bigger than a page never fits one; past these sizes FreeType would only render huge
// bitmaps that the atlas then throws away.
constexpr int kMaxTTFFontSize = 2 * FontAtlas::CacheTextureHeight;
// Shared by two rules: a TrueType configuration with a larger outline is refused, while
// enableOutline cuts a larger request down to this value.
constexpr int kMaxOutlineSize = FontAtlas::CacheTextureHeight / 2;
// Initial capacity of the label's own page; pages after the first start with the batch node's
// default instead.
constexpr ssize_t kLabelAtlasCapacity = 30;

// Whether FreeType may render the size and outline; a log line names the values given when not. A
// size counts by its whole part, as it reaches the font.
bool usableTTFSizes(double fontSize, int outlineSize)
{
    // The upper bound is one above the maximum because the fraction is dropped later: were the
    // maximum 1024, 1024.9 would pass and become 1024, while 1025 would be refused. NaN fails the
    // first comparison and is refused too.
    if (fontSize >= 1.0 && fontSize < kMaxTTFFontSize + 1.0 && outlineSize >= 0 && outlineSize <= kMaxOutlineSize)
        return true;
    log("Label: a TrueType font size must be 1 to %d and an outline 0 to %d, not %g and %d", kMaxTTFFontSize,
        kMaxOutlineSize, fontSize, outlineSize);
    return false;
}

// Last step of the create functions that can fail. On failure it gives up the reference from new,
// which destroys the label; on success the autorelease pool takes that reference, so a caller who
// keeps the label must retain it.
Label* finished(Label* label, bool succeeded)
{
    if (!succeeded)
    {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

// Returns false so that letsSpritesTakeChildren can log and answer in one statement.
bool refuseLetterChild()
{
    log("Label: letters and their pages take no children; the child is not added");
    return false;
}

// A page of letters beyond the first: its letters refuse children as the label's own do.
class LetterPage final : public SpriteBatchNode
{
public:
    // The page comes back autoreleased; syncPageBatchNodes retains it for as long as it stays in
    // _batchNodes.
    static LetterPage* createWithTexture(Texture2D* texture)
    {
        auto* page = new LetterPage();
        if (!page->initWithTexture(texture, kDefaultCapacity))
        {
            page->release();
            return nullptr;
        }
        page->autorelease();
        return page;
    }

    // Letters come only from the label: a sprite added here would shift the letters' quads.
    using SpriteBatchNode::addChild;
    void addChild(Node* /*child*/, int /*localZOrder*/, int /*tag*/) override { refuseLetterChild(); }
    void addChild(Node* /*child*/, int /*localZOrder*/, const std::string& /*name*/) override
    {
        refuseLetterChild();
    }
    bool letsSpritesTakeChildren() override { return refuseLetterChild(); }
};

// Maps each channel from 0..255 to 0..1 for the shader uniforms, for example 51 to 0.2.
Color4F floatColor(const Color4B& color)
{
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// Script sizes may be negative, huge or NaN.
unsigned int truncateToUnsigned(float value)
{
    // Written as a negation so that NaN, for which every comparison is false, ends up as 0
    // together with zero and negative values.
    if (!(value > 0.0f))
        return 0;
    // As a float this constant rounds up to 2^32, so whatever gets past the test is at most
    // 4294967040 and the cast below stays in range.
    if (value >= 4294967295.0f)
        return 4294967295u;
    return static_cast<unsigned int>(value);
}

float contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

} // namespace

// ---- Creation ----

Label::Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool useDistanceField,
             bool useA8Shader)
    : _fontAtlas(atlas), _hAlignment(hAlignment), _vAlignment(vAlignment), _useDistanceField(useDistanceField),
      _useA8Shader(useA8Shader)
{
    // Every batch-node operation needs an atlas, also before a font gives the label its pages.
    auto* empty = new Texture2D();
    initWithTexture(empty, kLabelAtlasCapacity);
    empty->release();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Besides setting the defaults, this puts the label into _batchNodes as page 0, which the
    // layout and drawing loops count on.
    reset();
    // The callback captures the bare this pointer, so the listener must not outlive the label; it
    // is registered with the label as its scene node.
    _purgeTextureListener = EventListenerCustom::create(
        FontAtlas::EVENT_PURGE_TEXTURES,
        [this](EventCustom* event) { onFontAtlasPurged(static_cast<FontAtlas*>(event->getUserData())); });
    if (_eventDispatcher != nullptr)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_purgeTextureListener, this);
}

Label::~Label()
{
    // Gives back the one reference the label holds; the atlas may be shared with other labels, so
    // it is released through the cache and not deleted.
    if (_fontAtlas != nullptr)
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    if (_reusedLetter != nullptr)
    {
        _reusedLetter->setBatchNode(nullptr);
        _reusedLetter->release();
    }
    // Starts at 1 because entry 0 is the label itself, which holds no reference on itself.
    for (size_t page = 1; page < _batchNodes.size(); ++page)
        _batchNodes[page]->release();
    if (_textSprite != nullptr)
        _textSprite->release();
    if (_shadowNode != nullptr)
        _shadowNode->release();
}

Label* Label::create()
{
    auto* label = new Label();
    label->autorelease();
    return label;
}

// Cannot fail: the setters store values and raise flags, and the text is rendered at the first
// visit or size query. A font size that setSystemFontSize refuses leaves the default of 12 in
// place.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label(nullptr, hAlignment, vAlignment);
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(truncateToUnsigned(dimensions.width), truncateToUnsigned(dimensions.height));
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label(nullptr, hAlignment, vAlignment);
    if (MissingFileLog::reportIfMissing(fontFilePath, "Label"))
        return finished(label, false);
    // Judged as given: sizes beyond an int would not survive the conversion.
    if (!usableTTFSizes(fontSize, 0))
        return finished(label, false);
    // The cast drops the fraction, so a requested size of 24.7 loads the font at 24.
    if (!label->setTTFConfig(TTFConfig(fontFilePath, static_cast<int>(fontSize))))
        return finished(label, false);
    label->setDimensions(truncateToUnsigned(dimensions.width), truncateToUnsigned(dimensions.height));
    label->setString(text);
    return finished(label, true);
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment alignment,
                            int maxLineWidth)
{
    auto* label = new Label(nullptr, alignment);
    // The missing file is reported before the configuration is tried, and the short-circuit then
    // skips the font loading altogether.
    if (MissingFileLog::reportIfMissing(ttfConfig.fontFilePath, "Label") || !label->setTTFConfig(ttfConfig))
        return finished(label, false);
    // A negative width becomes 0, which alignText takes as no limit. Without the clamp, -1 would
    // turn into a huge unsigned width.
    label->setMaxLineWidth(static_cast<unsigned int>(std::max(maxLineWidth, 0)));
    label->setString(text);
    return finished(label, true);
}

Label* Label::createWithBMFont(const std::string& bmfontFilePath, const std::string& text,
                               const TextHAlignment& alignment, int maxLineWidth, const Vec2& imageOffset)
{
    auto* label = new Label(nullptr, alignment);
    if (!label->setBMFontFilePath(bmfontFilePath, imageOffset))
        return finished(label, false);
    label->setMaxLineWidth(static_cast<unsigned int>(std::max(maxLineWidth, 0)));
    label->setString(text);
    return finished(label, true);
}

// The label starts without text; a char map label shows nothing until setString is called.
Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new Label();
    return finished(label, label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    auto* label = new Label();
    return finished(label, label->setCharMap(texture, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(const std::string& plistFile)
{
    auto* label = new Label();
    return finished(label, label->setCharMap(plistFile));
}

// ---- Font selection ----

void Label::reset()
{
    // Brings the label back to an empty system-font state: atlas, extra pages, effects, colours
    // and letter template go, while the text, alignment and dimensions stay. The constructor uses
    // it for the defaults, and the font setters use it when a font cannot be loaded.
    _fontConfig = TTFConfig();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;

    if (_fontAtlas != nullptr)
    {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _currentLabelType = LabelFontKind::STRING_TEXTURE;
    _currLabelEffect = LabelEffectKind::NORMAL;
    _shadowBlurRadius = 0;
    // Has to run while _useDistanceField and _fontScale still describe the old font, since it
    // divides the old font scale out of the node's scale.
    leaveDistanceField();
    _useA8Shader = false;

    removeAllChildrenWithCleanup(true);
    // Comes after the removal above, which still needs the old list to release the later pages.
    // Page 0 is stored without a reference.
    _batchNodes.assign(1, this);
    if (_reusedLetter != nullptr)
    {
        _reusedLetter->setBatchNode(nullptr);
        _reusedLetter->release();
        _reusedLetter = nullptr;
    }

    _textColor = Color4B::WHITE;
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);

    _shadowEnabled = false;
    _clipEnabled = false;
    _blendFuncDirty = false;
}

FontAtlas* Label::usableTTFAtlas(const TTFConfig& ttfConfig)
{
    // Sizes are checked before the cache is asked, so an unusable configuration never reaches the
    // font loader. A returned atlas carries a reference that the caller has to pass on to
    // setFontAtlas, which keeps or returns it.
    if (!usableTTFSizes(ttfConfig.fontSize, ttfConfig.outlineSize))
        return nullptr;
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(ttfConfig);
    if (atlas == nullptr)
        MissingFileLog::reportIfMissing(ttfConfig.fontFilePath, "Label");
    return atlas;
}

bool Label::setTTFConfig(const TTFConfig& ttfConfig)
{
    // On failure the label loses its former font as well. setTTFConfigOrKeep is the variant that
    // leaves the label untouched in that case.
    FontAtlas* atlas = usableTTFAtlas(ttfConfig);
    if (atlas == nullptr)
    {
        reset();
        return false;
    }
    useTTFAtlas(atlas, ttfConfig);
    return true;
}

bool Label::setTTFConfigOrKeep(const TTFConfig& ttfConfig)
{
    FontAtlas* atlas = usableTTFAtlas(ttfConfig);
    if (atlas == nullptr)
        return false;
    useTTFAtlas(atlas, ttfConfig);
    return true;
}

void Label::useTTFAtlas(FontAtlas* atlas, const TTFConfig& ttfConfig)
{
    _systemFontDirty = false;
    // Set before setFontAtlas, which looks at the type and leaves the shader choice for TrueType
    // fonts to this method, where the effect is known.
    _currentLabelType = LabelFontKind::TTF;
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    if (_fontConfig.outlineSize < 1)
    {
        _currLabelEffect = LabelEffectKind::NORMAL;
        updateShaderProgram();
        // Distance-field glyphs come in one fixed size, so the requested font size is reached by
        // scaling the node.
        if (ttfConfig.distanceFieldEnabled)
            applyFontScale();
    }
    else
    {
        // An outline and a distance field exclude each other here and the outline wins. The stored
        // configuration has to say so too, because enableGlow reads it to decide whether a new
        // atlas is needed.
        _fontConfig.distanceFieldEnabled = false;
        leaveDistanceField();
        _useA8Shader = false;
        _currLabelEffect = LabelEffectKind::OUTLINE;
        updateShaderProgram();
    }
}

// Divides the font scale out of the node's scale. With a font scale of 0.5, a caller's scale of 2
// is stored as 1, and 1 / 0.5 gives the 2 back. A font scale of 0 is skipped to avoid the
// division.
void Label::leaveDistanceField()
{
    // Without a distance-field atlas the font scale no longer applies: callers keep their scale.
    if (_useDistanceField && _fontScale != 0.0f)
        Node::setScale(_scaleX / _fontScale, _scaleY / _fontScale);
    _useDistanceField = false;
    _fontScale = 1.0f;
}

void Label::applyFontScale()
{
    // A font size of half DistanceFieldFontSize with a content scale factor of 2 gives a font
    // scale of 1.
    _fontScale = static_cast<float>(_fontConfig.fontSize) / DistanceFieldFontSize * contentScaleFactor();
    // Goes straight to Node because the label's own setScale would multiply by the font scale a
    // second time. A scale the caller had set before is replaced.
    Node::setScale(_fontScale);
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (atlas == nullptr)
    {
        reset();
        return false;
    }
    _bmFontPath = bmfontFilePath;
    // The type has to be in place before setFontAtlas, which picks the shader itself for fonts
    // that are not TrueType.
    _currentLabelType = LabelFontKind::BMFONT;
    setFontAtlas(atlas);
    return true;
}

// The three char map overloads differ only in how the cache finds the atlas. Each sets the type
// first, then hands over the atlas, and each resets the label when there is none.
bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (atlas == nullptr)
    {
        reset();
        return false;
    }
    _currentLabelType = LabelFontKind::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (atlas == nullptr)
    {
        reset();
        return false;
    }
    _currentLabelType = LabelFontKind::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (atlas == nullptr)
    {
        reset();
        return false;
    }
    _currentLabelType = LabelFontKind::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

// Takes over the caller's reference on the atlas and points the label at it. Afterwards the
// content is dirty, and the next layout creates the batch nodes for any further pages.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    // The label already holds a reference on this atlas, so the extra one is returned at once and
    // pages, flags and layout stay as they are.
    if (atlas == _fontAtlas)
    {
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    if (_fontAtlas != nullptr)
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    _fontAtlas = atlas;
    // Pages beyond the first belong to the old font.
    dropPagesFrom(1);
    // Remembered so that visit can tell by comparison whether the atlas was purged since the last
    // layout.
    _atlasPurgeCount = atlas->getPurgeCount();

    _textureAtlas->setTexture(atlas->getTexture(0));
    // A blend function the caller chose through setBlendFunc survives a font change; otherwise the
    // premultiplied default applies.
    if (!_blendFuncDirty)
    {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        updateBlendFunc();
    }

    // One sprite serves as a template for all letters: updateQuads gives it each glyph's rectangle
    // and position in turn and copies its quad into the page.
    if (_reusedLetter == nullptr)
    {
        _reusedLetter = Sprite::create();
        _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
        _reusedLetter->retain();
        // With the anchor at the top left, the position the formatter records is the top left
        // corner of the glyph's box.
        _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
    }
    _reusedLetter->setBatchNode(this);

    const float lineHeight = atlas->getCommonLineHeight();
    // A font reporting NaN, infinity or a negative height gets 0, so the layout arithmetic starts
    // from a finite value.
    _commonLineHeight = std::isfinite(lineHeight) ? std::max(lineHeight, 0.0f) : 0.0f;
    _contentDirty = true;
    if (!distanceFieldEnabled)
        leaveDistanceField();
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // TrueType labels are left out because useTTFAtlas chooses the effect and the shader after
    // this call.
    if (_currentLabelType != LabelFontKind::TTF)
    {
        _currLabelEffect = LabelEffectKind::NORMAL;
        updateShaderProgram();
    }
}

void Label::setSystemFontName(const std::string& systemFont)
{
    // Only raises a flag. The atlas in use, if there is one, is dropped later by updateFont, so
    // setting name and size together costs one rendering.
    if (systemFont != _systemFont)
    {
        _systemFont = systemFont;
        _systemFontDirty = true;
    }
}

void Label::setSystemFontSize(float fontSize)
{
    // A refused size leaves the previous one in force. NaN would slip through both comparisons,
    // hence the separate test for finite values.
    if (!std::isfinite(fontSize) || fontSize <= 0.0f || fontSize > static_cast<float>(kMaxTTFFontSize))
    {
        log("Label: a system font size must be a number above 0 and at most %d", kMaxTTFFontSize);
        return;
    }
    if (fontSize != _systemFontSize)
    {
        _systemFontSize = fontSize;
        _systemFontDirty = true;
    }
}

// Turns the label into a system-font label: with no atlas left, updateContent takes the
// createSystemFontSprite branch. Callers run it before they look at _contentDirty, which it
// raises.
void Label::updateFont()
{
    if (_fontAtlas != nullptr)
    {
        dropPagesFrom(1);
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    leaveDistanceField();
    _contentDirty = true;
    _systemFontDirty = false;
}

// ---- Text and layout settings ----

void Label::setString(const std::string& text)
{
    // Setting the same text again costs no new layout, so callers may do it every frame.
    if (text == _originalUTF8String)
        return;
    _originalUTF8String = text;
    _contentDirty = true;
    // The UTF-16 copy is refreshed right away, so getDescription reports the new text even before
    // the next layout.
    updateCurrentText();
}

// A carriage return before a line feed is part of the line's end, not a letter to draw.
void Label::updateCurrentText()
{
    // Converted into a local first: if the conversion fails, the previous UTF-16 text stays in
    // use.
    std::u16string utf16;
    if (StringUtils::UTF8ToUTF16(StringUtils::joinCarriageReturnLineFeeds(_originalUTF8String), utf16))
        _currentUTF16String = std::move(utf16);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment != _hAlignment || vAlignment != _vAlignment)
    {
        _hAlignment = hAlignment;
        _vAlignment = vAlignment;
        _contentDirty = true;
    }
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    if (breakWithoutSpace != _lineBreakWithoutSpaces)
    {
        _lineBreakWithoutSpaces = breakWithoutSpace;
        _contentDirty = true;
    }
}

void Label::setMaxLineWidth(unsigned int maxLineWidth)
{
    // A fixed width from setDimensions takes precedence, so the call is ignored until that width
    // is 0 again.
    if (_labelWidth == 0 && _maxLineWidth != maxLineWidth)
    {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

void Label::setDimensions(unsigned int width, unsigned int height)
{
    if (width != _labelWidth || height != _labelHeight)
    {
        _labelWidth = width;
        _labelHeight = height;
        _labelDimensions = Size(static_cast<float>(width), static_cast<float>(height));
        // The box width is also the wrapping width. A width of 0 therefore ends wrapping and lets
        // setMaxLineWidth take effect again.
        _maxLineWidth = width;
        _contentDirty = true;
    }
}

void Label::setLineHeight(float height)
{
    if (!std::isfinite(height))
    {
        log("Label: a line height must be a number");
        return;
    }
    height = std::max(height, 0.0f);
    if (height != _commonLineHeight)
    {
        _commonLineHeight = height;
        _contentDirty = true;
    }
}

float Label::getLineHeight() const
{
    // Reports 0 while a system-font sprite shows the text, since the label's own line height plays
    // no part in it.
    return _textSprite != nullptr ? 0.0f : _commonLineHeight;
}

void Label::setAdditionalKerning(float space)
{
    if (!std::isfinite(space))
    {
        log("Label: an additional kerning must be a number");
        return;
    }
    if (space != _additionalKerning)
    {
        _additionalKerning = space;
        _contentDirty = true;
    }
}

void Label::setTextColor(const Color4B& color)
{
    // No dirty flag is needed: atlas labels with a TrueType font pass the colour as a uniform at
    // each draw, and drawTextSprite notices a changed colour and renders the text again.
    _textColor = color;
    _textColorF = floatColor(color);
}

// ---- Content ----

void Label::computeStringNumLines()
{
    if (_currentUTF16String.empty())
    {
        _currNumLines = 0;
        return;
    }
    // The last character is left out so that a closing line feed opens no further line: "a\nb" and
    // "a\nb\n" both count 2 lines. Stepping back from the end needs the test for empty text above.
    const auto withoutLast = _currentUTF16String.end() - 1;
    _currNumLines = 1 + static_cast<int>(std::count(_currentUTF16String.begin(), withoutLast, u'\n'));
}

void Label::computeHorizontalKernings(const std::u16string& text)
{
    _horizontalKernings.reset();
    _horizontalKerningCount = 0;
    const Font* font = _fontAtlas != nullptr ? _fontAtlas->getFont() : nullptr;
    if (font == nullptr)
        return;
    int count = 0;
    _horizontalKernings = font->getHorizontalKerningForTextUTF16(text, count);
    // A font without kernings may return null; the count then becomes 0 and kerningAt answers 0
    // for any index.
    _horizontalKerningCount = _horizontalKernings != nullptr ? std::max(count, 0) : 0;
}

int Label::kerningAt(size_t index) const
{
    return _horizontalKernings != nullptr && index < static_cast<size_t>(_horizontalKerningCount)
               ? _horizontalKernings[index]
               : 0;
}

void Label::updateContent()
{
    // The text is taken afresh from the original string, so line breaks that an earlier layout put
    // into the UTF-16 copy do not pile up. Line count and kernings depend on that copy and follow
    // it.
    updateCurrentText();
    computeStringNumLines();
    if (_fontAtlas != nullptr)
        computeHorizontalKernings(_currentUTF16String);
    // Both sprites go before new content is made, because the shadow sprite shares the old text
    // sprite's texture. drawTextSprite creates the shadow again when it is needed.
    forgetTextSprite();
    forgetShadowNode();
    if (_fontAtlas != nullptr)
        alignText();
    else
        createSystemFontSprite();
    _contentDirty = false;
}

void Label::createSystemFontSprite()
{
    // In compatible mode the definition given to setFontDefinition is used as it stands; otherwise
    // it is filled from the label's own settings.
    if (!_compatibleMode)
    {
        _fontDefinition._fontName = _systemFont;
        _fontDefinition._fontSize = truncateToInt(_systemFontSize);
        _fontDefinition._alignment = _hAlignment;
        _fontDefinition._vertAlignment = _vAlignment;
        _fontDefinition._dimensions = _labelDimensions;
        // The shadow is never rendered into the texture, because drawTextSprite draws it as a
        // sprite of its own.
        _fontDefinition._shadow._shadowEnabled = false;
        const bool stroked = _currLabelEffect == LabelEffectKind::OUTLINE && _outlineSize > 0;
        _fontDefinition._stroke._strokeEnabled = stroked;
        if (stroked)
        {
            _fontDefinition._stroke._strokeSize = static_cast<float>(_outlineSize);
            _fontDefinition._stroke._strokeColor = Color3B(_effectColor.r, _effectColor.g, _effectColor.b);
        }
    }
    // The text colour is the fill in both modes, so drawTextSprite's check settles after one render.
    _fontDefinition._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);

    _currentLabelType = LabelFontKind::STRING_TEXTURE;
    auto* texture = new Texture2D();
    const bool rendered = texture->initWithString(_originalUTF8String.c_str(), _fontDefinition);
    Sprite* sprite = rendered ? Sprite::createWithTexture(texture) : nullptr;
    // Drops the reference from new; from here on the sprite, if it was created, keeps the texture
    // alive.
    texture->release();
    if (sprite == nullptr)
    {
        // Empty text is no error and is not logged, but in both cases the label ends up with size
        // zero and no sprite.
        if (!_originalUTF8String.empty())
            log("Label: the system font could not render the text");
        Node::setContentSize(Size::ZERO);
        return;
    }
    _textSprite = sprite;
    _textSprite->retain();
    _textSprite->setAnchorPoint(Vec2::ZERO);
    Node::setContentSize(_textSprite->getContentSize());
    if (_blendFuncDirty)
        _textSprite->setBlendFunc(_blendFunc);
    // Called on Node because the label's own addChild does nothing. The invalid tag keeps the
    // sprite apart from letter sprites, which are recognised by tags of 0 and above.
    Node::addChild(_textSprite, 0, Node::INVALID_TAG);
    // The new sprite has missed earlier colour and opacity changes, so the label's current values
    // are passed on by hand.
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

bool Label::alignText()
{
    // Lays out the current text from the atlas: prepare glyphs, match the pages, record positions,
    // then write quads and colours. Returns false when there is no atlas or no text to place.
    if (_fontAtlas == nullptr || _textureAtlas == nullptr)
        return false;
    // Sprites handed out by getLetter should outlive a new layout. They are taken off their pages
    // while the old quads still exist and put back once the new ones are written.
    std::vector<Sprite*> letters = detachLetterSprites();
    for (SpriteBatchNode* page : _batchNodes)
        page->getTextureAtlas()->removeAllQuads();
    _atlasPurgeCount = _fontAtlas->getPurgeCount();
    if (_currentUTF16String.empty())
    {
        // Nothing is shown: no letters, no size, no letter sprites.
        _limitShowCount = 0;
        Node::setContentSize(Size::ZERO);
        reattachLetterSprites(letters);
        return false;
    }
    _fontAtlas->prepareLetterDefinitions(_currentUTF16String);
    // Read again because preparing glyphs may itself purge the atlas; with the older count, visit
    // would lay the same text out once more.
    _atlasPurgeCount = _fontAtlas->getPurgeCount();
    // Follows the preparation, which may have added pages that the letters now refer to.
    syncPageBatchNodes();

    LabelTextFormatter::createStringSprites(this);
    // The first pass measures the unbroken text. With a limit of 200, a width of 260 leads to
    // wrapping, while 180 does not. If multilineText reports true, the recorded positions are out
    // of date and are made again.
    if (_maxLineWidth > 0 && _contentSize.width > static_cast<float>(_maxLineWidth) &&
        LabelTextFormatter::multilineText(this))
    {
        LabelTextFormatter::createStringSprites(this);
    }
    // Lines that all start at the left need no shifting unless the label has a fixed width, so
    // this step is skipped for them.
    if (_labelWidth > 0 || (_currNumLines > 1 && _hAlignment != TextHAlignment::LEFT))
        LabelTextFormatter::alignText(this);

    // Quads are written only now that the positions are final; the colours follow last because
    // they are stored per quad.
    updateQuads();
    reattachLetterSprites(letters);
    updateColor();
    return true;
}

void Label::syncPageBatchNodes()
{
    // Makes _batchNodes match the atlas, one node per page at the same index, so that a glyph's
    // textureID can be used directly as an index.
    const auto& pages = _fontAtlas->getTextures();
    // Pages a purge took away hold nothing of this text any more.
    dropPagesFrom(std::max<size_t>(pages.size(), 1));
    for (size_t page = 0; page < pages.size(); ++page)
    {
        Texture2D* texture = _fontAtlas->getTexture(static_cast<int>(page));
        if (texture == nullptr)
            break;
        if (page < _batchNodes.size())
        {
            // A purge replaces every page but the first.
            if (_batchNodes[page]->getTexture() != texture)
                _batchNodes[page]->getTextureAtlas()->setTexture(texture);
            continue;
        }
        SpriteBatchNode* batchNode = LetterPage::createWithTexture(texture);
        if (batchNode == nullptr)
            break;
        batchNode->setAnchorPoint(Vec2(0.0f, 1.0f));
        batchNode->setPosition(Vec2::ZERO);
        // _batchNodes holds its own reference besides that of the child list, which dropPagesFrom
        // and the destructor release.
        batchNode->retain();
        Node::addChild(batchNode, 0, Node::INVALID_TAG);
        _batchNodes.push_back(batchNode);
    }
}

void Label::updateQuads()
{
    // Walks the shown letters in text order and appends each one's quad to the batch node of its
    // page.
    const auto shown = static_cast<size_t>(std::max(_limitShowCount, 0));
    size_t unplaced = 0;
    for (size_t index = 0; index < shown && index < _lettersInfo.size(); ++index)
    {
        LetterInfo& info = _lettersInfo[index];
        if (!info.def.validDefinition)
            continue;
        const auto page = static_cast<size_t>(info.def.textureID);
        if (info.def.textureID < 0 || page >= _batchNodes.size())
        {
            // Marking the letter invalid also makes getLetter and reattachLetterSprites pass over
            // it, as it has no quad.
            info.def.validDefinition = false;
            continue;
        }
        SpriteBatchNode* batchNode = _batchNodes[page];
        if (batchNode->getTextureAtlas()->getTotalQuads() >= TextureAtlas::kMaxCapacity)
        {
            info.def.validDefinition = false;
            ++unplaced;
            continue;
        }
        _reusedRect = Rect(info.def.U, info.def.V, info.def.width, info.def.height);
        _reusedLetter->setBatchNode(batchNode);
        _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
        _reusedLetter->setPosition(info.position);
        // Quads are appended, so the index is the page's current count: the third letter placed on
        // page 1 gets index 2, however many letters lie on page 0.
        info.atlasIndex = static_cast<int>(batchNode->getTextureAtlas()->getTotalQuads());
        batchNode->insertQuadFromSprite(_reusedLetter, info.atlasIndex);
    }
    // One line per layout: a long text would otherwise log once per letter.
    if (unplaced > 0)
        log("Label: %zu letters do not fit on their glyph page of %ld quads; they are not drawn", unplaced,
            static_cast<long>(TextureAtlas::kMaxCapacity));
}

void Label::recordLetterInfo(const Vec2& point, const FontLetterDefinition& letterDef, int spriteIndex)
{
    // The list only grows, so it may still hold entries of a longer earlier text. _limitShowCount
    // tells how many are current, and readers check both bounds.
    const auto index = static_cast<size_t>(spriteIndex);
    if (index >= _lettersInfo.size())
        _lettersInfo.resize(index + 1);
    LetterInfo& info = _lettersInfo[index];
    info.def = letterDef;
    info.position = point;
    info.contentSize = Size(letterDef.width, letterDef.height);
    // Stays -1 until updateQuads gives the letter a quad, which tells placed letters from unplaced
    // ones.
    info.atlasIndex = -1;
    ++_limitShowCount;
}

void Label::recordPlaceholderInfo(int spriteIndex)
{
    const auto index = static_cast<size_t>(spriteIndex);
    if (index >= _lettersInfo.size())
        _lettersInfo.resize(index + 1);
    // Stands in for a position that draws nothing, so the letters after it keep their index. The
    // other fields may be left over from earlier text and must not be read while the definition is
    // invalid.
    _lettersInfo[index].def.validDefinition = false;
    _lettersInfo[index].atlasIndex = -1;
    ++_limitShowCount;
}

// ---- Letter sprites ----

std::vector<Sprite*> Label::detachLetterSprites()
{
    std::vector<Sprite*> letters;
    for (SpriteBatchNode* page : _batchNodes)
    {
        // Collected first and removed afterwards, since removing a child changes the list being
        // walked.
        std::vector<Sprite*> onPage;
        for (Node* child : page->getChildren())
        {
            if (child->getTag() >= 0)
                if (auto* sprite = dynamic_cast<Sprite*>(child))
                    onPage.push_back(sprite);
        }
        for (Sprite* sprite : onPage)
        {
            // Keeps the sprite alive between its removal and reattachLetterSprites, which gives
            // this reference back for every sprite in the list.
            sprite->retain();
            // The base class is called directly because the label's own removeChild would mark the
            // content dirty in the middle of a layout.
            if (page == this)
                SpriteBatchNode::removeChild(sprite, false);
            else
                page->removeChild(sprite, false);
            letters.push_back(sprite);
        }
    }
    return letters;
}

void Label::reattachLetterSprites(std::vector<Sprite*>& letters)
{
    const auto textLength = static_cast<int>(_currentUTF16String.length());
    for (Sprite* sprite : letters)
    {
        const int index = sprite->getTag();
        // A sprite stays if its index still names a shown letter that has a quad. Shortening a
        // text from 5 letters to 3 lets go of the sprites with tags 3 and 4.
        const bool kept = index < textLength && index < _limitShowCount &&
                          static_cast<size_t>(index) < _lettersInfo.size() &&
                          _lettersInfo[static_cast<size_t>(index)].def.validDefinition &&
                          _lettersInfo[static_cast<size_t>(index)].atlasIndex >= 0;
        if (kept)
        {
            const LetterInfo& info = _lettersInfo[static_cast<size_t>(index)];
            SpriteBatchNode* page = _batchNodes[static_cast<size_t>(info.def.textureID)];
            // The glyph now at this index may lie on another page than before, so batch node,
            // texture and rectangle are all set again.
            sprite->setBatchNode(page);
            sprite->setTexture(page->getTexture());
            sprite->setTextureRect(Rect(info.def.U, info.def.V, info.def.width, info.def.height), false,
                                   Size(info.def.width, info.def.height));
            // updateQuads has already inserted the quad; adding the sprite in the usual way would
            // insert a second one.
            page->addSpriteWithoutQuad(sprite, info.atlasIndex, index);
            // Makes the sprite write its own transform into the new quad at the next
            // updateTransform.
            sprite->setDirty(true);
        }
        else
        {
            // The sprite was removed without clean-up; what it ran must stop now that it is gone.
            sprite->cleanup();
        }
        sprite->release();
    }
    letters.clear();
}

Sprite* Label::getLetter(int letterIndex)
{
    // A system-font label has one sprite for the whole text and no letters; a pending system-font
    // change means the atlas is about to go.
    if (_systemFontDirty || _currentLabelType == LabelFontKind::STRING_TEXTURE)
        return nullptr;
    // Letter data may be out of date after a setter call, so the layout is brought up to date
    // before any index is checked.
    if (_contentDirty)
        updateContent();
    if (_textSprite != nullptr || letterIndex < 0 || letterIndex >= _limitShowCount ||
        static_cast<size_t>(letterIndex) >= _lettersInfo.size())
        return nullptr;
    const LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    if (!info.def.validDefinition || info.atlasIndex < 0 || info.def.textureID < 0 ||
        static_cast<size_t>(info.def.textureID) >= _batchNodes.size())
        return nullptr;

    SpriteBatchNode* page = _batchNodes[static_cast<size_t>(info.def.textureID)];
    // The letter's index serves as its tag, so repeated calls return the same sprite.
    if (auto* existing = dynamic_cast<Sprite*>(page->getChildByTag(letterIndex)))
        return existing;

    Sprite* letter = Sprite::createWithTexture(page->getTexture(),
                                               Rect(info.def.U, info.def.V, info.def.width, info.def.height));
    if (letter == nullptr)
        return nullptr;
    letter->setBatchNode(page);
    // The recorded position is the top left corner, while this sprite is placed by its centre: a
    // 20 by 30 glyph at (10, 50) goes to (20, 35).
    letter->setPosition(Vec2(info.position.x + info.def.width / 2, info.position.y - info.def.height / 2));
    letter->setOpacity(_realOpacity);
    // The letter takes over the quad that already draws it, so creating the sprite does not draw
    // the glyph twice.
    page->addSpriteWithoutQuad(letter, info.atlasIndex, letterIndex);
    return letter;
}

// ---- Owned children ----

void Label::addChild(Node* /*child*/, int /*localZOrder*/, int /*tag*/)
{
}

// Children from outside are ignored. The label adds its own sprites and pages through
// Node::addChild and letters through addSpriteWithoutQuad.
void Label::addChild(Node* /*child*/, int /*localZOrder*/, const std::string& /*name*/)
{
}

// Left empty so that the quads keep the order updateQuads gave them, which each letter's
// atlasIndex relies on.
void Label::sortAllChildren()
{
}

bool Label::letsSpritesTakeChildren()
{
    return refuseLetterChild();
}

void Label::dropPagesFrom(size_t firstPage)
{
    // Removes from the back so that the remaining pages keep their index, and always keeps page 0,
    // the label itself.
    while (_batchNodes.size() > std::max<size_t>(firstPage, 1))
    {
        SpriteBatchNode* page = _batchNodes.back();
        _batchNodes.pop_back();
        // The page may already have left the child list. Node::removeChild is called directly
        // because the label's override would lead back into this method.
        if (page->getParent() == this)
            Node::removeChild(page, true);
        page->release();
    }
}

void Label::forgetTextSprite()
{
    if (_textSprite == nullptr)
        return;
    Sprite* sprite = _textSprite;
    // The member is cleared before the removal, so code run by the clean-up cannot reach the
    // sprite through the label. forgetShadowNode works the same way.
    _textSprite = nullptr;
    if (sprite->getParent() == this)
        Node::removeChild(sprite, true);
    sprite->release();
}

void Label::forgetShadowNode()
{
    if (_shadowNode == nullptr)
        return;
    Sprite* sprite = _shadowNode;
    _shadowNode = nullptr;
    if (sprite->getParent() == this)
        Node::removeChild(sprite, true);
    sprite->release();
}

void Label::removeChild(Node* child, bool cleanup)
{
    // Children the label holds pointers to need their own way out, so that neither _textSprite,
    // _shadowNode nor _batchNodes is left pointing at a removed node.
    if (child == nullptr || child->getParent() != this)
        return;
    if (child == _textSprite)
    {
        forgetTextSprite();
    }
    else if (child == _shadowNode)
    {
        forgetShadowNode();
    }
    else
    {
        // The search skips entry 0, the label itself. Removing a page also drops the pages after
        // it, because their index would no longer match their atlas page.
        const auto page = std::find(_batchNodes.begin() + 1, _batchNodes.end(), child);
        if (page != _batchNodes.end())
            dropPagesFrom(static_cast<size_t>(page - _batchNodes.begin()));
        else if (_textureAtlas != nullptr)
            SpriteBatchNode::removeChild(child, cleanup);
        else
            Node::removeChild(child, cleanup);
    }
    // The next layout restores whatever the text needs, so a removed page or text sprite comes
    // back.
    _contentDirty = true;
}

void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    // Pages and sprites are released through their own helpers first, which clears the label's
    // pointers and references before the general removal.
    dropPagesFrom(1);
    forgetTextSprite();
    forgetShadowNode();
    if (_textureAtlas != nullptr)
        SpriteBatchNode::removeAllChildrenWithCleanup(cleanup);
    else
        Node::removeAllChildrenWithCleanup(cleanup);
    _contentDirty = true;
}

// ---- Purges ----

void Label::onFontAtlasPurged(FontAtlas* atlas)
{
    // The event reaches every listening label and names the purged atlas; a label using another
    // one ignores it.
    if (atlas == nullptr || atlas != _fontAtlas || _currentLabelType != LabelFontKind::TTF)
        return;
    // The quads still point at glyph places that the purge has given up, so the layout is redone
    // at once.
    alignText();
}

// ---- Scale ----

void Label::setScaleX(float scaleX)
{
    // With a distance field the node stores the product: a scale of 3 with a font scale of 0.5 is
    // kept as 1.5, and getScaleX divides it back to 3.
    Node::setScaleX(_useDistanceField ? scaleX * _fontScale : scaleX);
}

float Label::getScaleX() const
{
    return _useDistanceField && _fontScale != 0.0f ? _scaleX / _fontScale : _scaleX;
}

void Label::setScaleY(float scaleY)
{
    Node::setScaleY(_useDistanceField ? scaleY * _fontScale : scaleY);
}

float Label::getScaleY() const
{
    return _useDistanceField && _fontScale != 0.0f ? _scaleY / _fontScale : _scaleY;
}

void Label::setScale(float scale)
{
    Node::setScale(_useDistanceField ? scale * _fontScale : scale);
}

void Label::setScale(float scaleX, float scaleY)
{
    if (_useDistanceField)
        Node::setScale(scaleX * _fontScale, scaleY * _fontScale);
    else
        Node::setScale(scaleX, scaleY);
}

// ---- Size and description ----

const Size& Label::getContentSize() const
{
    // The size is worked out on demand, so this const getter may have to run the layout.
    // updateFont comes first because it marks the content dirty.
    auto* self = const_cast<Label*>(this);
    if (_systemFontDirty)
        self->updateFont();
    if (_contentDirty)
        self->updateContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const
{
    // Called for its side effect: the box is computed from the stored size, which may be out of
    // date.
    getContentSize();
    return Node::getBoundingBox();
}

std::string Label::getDescription() const
{
    std::string utf8;
    StringUtils::UTF16ToUTF8(_currentUTF16String, utf8);
    return StringUtils::format("<Label | Tag = %d, Label = '%s'>", _tag, utf8.c_str());
}


// ---- Shaders and effects ----

void Label::updateShaderProgram()
{
    const char* programName = nullptr;
    bool usesEffectColor = false;
    switch (_currLabelEffect)
    {
    case LabelEffectKind::NORMAL:
        // A distance field takes precedence over the A8 shader; fonts with neither use the plain
        // textured and coloured program.
        programName = _useDistanceField ? GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL
                      : _useA8Shader    ? GLProgram::SHADER_NAME_LABEL_NORMAL
                                        : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
        break;
    case LabelEffectKind::OUTLINE:
        programName = GLProgram::SHADER_NAME_LABEL_OUTLINE;
        usesEffectColor = true;
        break;
    case LabelEffectKind::GLOW:
        // Without a distance field no glow program is chosen, and the label keeps the one it has.
        if (_useDistanceField)
        {
            programName = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
            usesEffectColor = true;
        }
        break;
    case LabelEffectKind::SHADOW:
        return;
    }
    if (programName != nullptr)
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(programName));
    // Uniform locations belong to one program, so they are looked up again after each possible
    // change; onDraw uses them as stored.
    GLProgram* program = getGLProgram();
    if (program == nullptr)
        return;
    if (usesEffectColor)
        _uniformEffectColor = program->getUniformLocation("u_effectColor");
    _uniformTextColor = program->getUniformLocation("u_textColor");
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    // The colour is taken even when the size is refused, so an existing outline of an atlas label
    // can be recoloured without new glyphs.
    _effectColor = outlineColor;
    _effectColorF = floatColor(outlineColor);
    if (outlineSize <= 0)
        return;
    if (outlineSize > kMaxOutlineSize)
    {
        log("Label: an outline of %d pixels is drawn as %d", outlineSize, kMaxOutlineSize);
        outlineSize = kMaxOutlineSize;
    }
    _outlineSize = outlineSize;
    // TrueType outlines are part of the rendered glyphs, so another size needs another atlas; with
    // an unchanged size the current one is kept.
    if (_currentLabelType == LabelFontKind::TTF && _fontConfig.outlineSize != outlineSize)
    {
        // Works on a copy because setTTFConfig overwrites _fontConfig.
        TTFConfig outlined = _fontConfig;
        outlined.outlineSize = outlineSize;
        setTTFConfig(outlined);
        updateShaderProgram();
    }
    _currLabelEffect = LabelEffectKind::OUTLINE;
    // Makes a system-font label render its text again with the stroke.
    _contentDirty = true;
}

void Label::enableGlow(const Color4B& glowColor)
{
    if (_currentLabelType != LabelFontKind::TTF)
        return;
    // The glow program reads distance-field glyphs, so a plain or outlined font is swapped for its
    // distance-field version without an outline.
    if (!_fontConfig.distanceFieldEnabled)
    {
        TTFConfig distanceField = _fontConfig;
        distanceField.outlineSize = 0;
        distanceField.distanceFieldEnabled = true;
        setTTFConfig(distanceField);
        _contentDirty = true;
    }
    // Set after the font change, which puts the effect back to normal.
    _currLabelEffect = LabelEffectKind::GLOW;
    _effectColor = glowColor;
    _effectColorF = floatColor(glowColor);
    updateShaderProgram();
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/)
{
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowColor = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a / 255.0f;
    const float scale = contentScaleFactor();
    // With a content scale factor of 2, an offset of (2, -2) is stored as (4, -4).
    _shadowOffset = Size(offset.width * scale, offset.height * scale);
    // Blurred shadows are not drawn: every shadow is sharp.
    _shadowBlurRadius = 0;
    // An existing shadow sprite is updated in place. Otherwise drawTextSprite creates it from
    // these fields, and atlas labels read them in their shadow pass.
    if (_textSprite != nullptr && _shadowNode != nullptr)
    {
        _shadowNode->setColor(_shadowColor);
        _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * _displayedOpacity));
        _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    }
}

Color4B Label::getShadowColor() const
{
    // Adding 0.5 rounds to the nearest step, so an alpha of 128, kept as about 0.50196, comes back
    // as 128 even if the product falls slightly below.
    return Color4B(_shadowColor.r, _shadowColor.g, _shadowColor.b, static_cast<uint8_t>(_shadowOpacity * 255.0f + 0.5f));
}

void Label::disableEffect()
{
    // An outlined TrueType font has the outline in its glyphs, so removing the effect means going
    // back to the atlas without it.
    if (_currLabelEffect == LabelEffectKind::OUTLINE && _currentLabelType == LabelFontKind::TTF)
    {
        TTFConfig plain = _fontConfig;
        plain.outlineSize = 0;
        setTTFConfig(plain);
    }
    _currLabelEffect = LabelEffectKind::NORMAL;
    updateShaderProgram();
    _contentDirty = true;
    _shadowEnabled = false;
    forgetShadowNode();
}

void Label::setFontDefinition(const FontDefinition& textDefinition)
{
    _fontDefinition = textDefinition;
    if (textDefinition._shadow._shadowEnabled)
    {
        // The shadow is taken out of the definition and handed to enableShadow, so it is not
        // rendered into the text's texture as well.
        _fontDefinition._shadow._shadowEnabled = false;
        const float opacity = textDefinition._shadow._shadowOpacity;
        // Keeps the cast to a byte in range: an opacity of 0.5 gives 127.5 and so 127, 3 gives
        // 255, and NaN gives 0.
        const float alpha = std::isfinite(opacity) ? std::clamp(255.0f * opacity, 0.0f, 255.0f) : 0.0f;
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(alpha)), textDefinition._shadow._shadowOffset,
                     truncateToInt(textDefinition._shadow._shadowBlur));
    }
    // The fill is the text colour from now on, so the text sprite's colour check agrees with it.
    const Color3B& fill = textDefinition._fontFillColor;
    setTextColor(Color4B(fill.r, fill.g, fill.b, 255));
    // Tells createSystemFontSprite to leave the other fields of this definition as they are.
    _compatibleMode = true;
    _contentDirty = true;
}

// ---- Colour ----

void Label::updateColor()
{
    if (_textureAtlas == nullptr)
        return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // With premultiplied colours the opacity goes into each channel too: 200 at opacity 128
    // becomes 200 * 128 / 255 = 100.
    if (_isOpacityModifyRGB)
    {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255);
    }
    for (SpriteBatchNode* page : _batchNodes)
    {
        TextureAtlas* atlas = page->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t index = 0; index < count; ++index)
        {
            V3F_C4B_T2F_Quad& quad = quads[index];
            quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;
            atlas->updateQuad(&quad, index);
        }
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    // Multiplies the label's own colour by the parent's, with 255 as the neutral value: 128 under
    // a parent of 128 gives 64.
    _displayedColor = Color3B(static_cast<uint8_t>(_realColor.r * parentColor.r / 255),
                              static_cast<uint8_t>(_realColor.g * parentColor.g / 255),
                              static_cast<uint8_t>(_realColor.b * parentColor.b / 255));
    updateColor();
    // The colour is pushed to the sprites by hand, the shadow included, as this override replaces
    // the general handling.
    if (_textSprite != nullptr)
    {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode != nullptr)
            _shadowNode->updateDisplayedColor(_displayedColor);
    }
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    updateColor();
    if (_textSprite != nullptr)
    {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode != nullptr)
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    _isOpacityModifyRGB = isOpacityModifyRGB;
    for (Node* child : _children)
        child->setOpacityModifyRGB(isOpacityModifyRGB);
    if (_reusedLetter != nullptr)
        _reusedLetter->setOpacityModifyRGB(true);
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
    // Marks the blend function as the caller's choice, which setFontAtlas and newly made sprites
    // then respect.
    _blendFuncDirty = true;
    if (_textSprite != nullptr)
    {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode != nullptr)
            _shadowNode->setBlendFunc(blendFunc);
    }
}

// ---- Drawing ----

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden or empty label does no layout work; its dirty flags stay raised until it is shown
    // again or measured.
    if (!_visible || _originalUTF8String.empty())
        return;
    // The font step has to come first: it may drop the atlas and raises _contentDirty for the step
    // after it.
    if (_systemFontDirty)
        updateFont();
    if (_contentDirty)
        updateContent();
    // A purge announced while the label was off stage (its listener paused) went unheard.
    if (_fontAtlas != nullptr && _currentLabelType == LabelFontKind::TTF &&
        _fontAtlas->getPurgeCount() != _atlasPurgeCount)
    {
        alignText();
    }

    // Follows the content update, so a size changed by the new layout is already part of the
    // transform.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The shadow's transform is found by moving the label for a moment, computing its matrix and
    // moving it back. The dirty flags are raised both times, before to force a fresh matrix and
    // after so that the shifted one is not reused.
    if (_shadowEnabled && _shadowBlurRadius <= 0 && (_shadowDirty || (flags & FLAGS_DIRTY_MASK) != 0))
    {
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        _shadowTransform = transform(parentTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        _shadowDirty = false;
    }

    Director* director = Director::getInstance();
    // Nodes and commands that read the director's matrix stack see this label's transform until
    // the matching pop.
    director->pushModelViewMatrix(_modelViewTransform);
    if (_textSprite != nullptr)
        drawTextSprite(renderer, flags);
    else
        draw(renderer, _modelViewTransform, flags);
    director->popModelViewMatrix();
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    // A system-font label without its text sprite has nothing to draw.
    if (_textureAtlas == nullptr || renderer == nullptr || _currentLabelType == LabelFontKind::STRING_TEXTURE)
        return;
    // The bounds test is repeated only when the transform has changed; otherwise the last answer
    // holds.
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0)
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds)
        return;
    _customCommand.init(_globalZOrder);
    // The command runs later, when the renderer works through its queue, so the transform is kept
    // in a member and not captured by reference. The label has to be alive at that point.
    _drawTransform = transform;
    _drawTransformUpdated = flags != 0;
    _customCommand.func = [this] { onDraw(_drawTransform, _drawTransformUpdated); };
    renderer->addCommand(&_customCommand);
}

void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/)
{
    // Page 0 may be empty while later pages hold letters, so the short way out applies only to a
    // label with a single page.
    if (_textureAtlas == nullptr || (_batchNodes.size() == 1 && _textureAtlas->getTotalQuads() == 0))
        return;
    GLProgram* program = getGLProgram();
    if (program == nullptr)
        return;
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    if (_currentLabelType == LabelFontKind::TTF)
    {
        program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
                                          _textColorF.a);
    }
    if (_currLabelEffect == LabelEffectKind::OUTLINE || _currLabelEffect == LabelEffectKind::GLOW)
    {
        program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
                                          _effectColorF.a);
    }
    // Drawn before the text, so that the text covers its shadow.
    if (_shadowEnabled && _shadowBlurRadius <= 0)
        drawShadowPass();
    // Set after the shadow pass, which loads its own transform into the same program.
    program->setUniformsForBuiltins(transform);
    updateLetterSpriteTransforms();
    drawAllPages();
}

void Label::drawShadowPass()
{
    const Color3B realColor = _realColor;
    const uint8_t displayedOpacity = _displayedOpacity;
    // Shadow and text use the same quads, so these are recoloured for this pass and restored
    // afterwards. The opacities multiply: 0.5 on a label at 200 gives 100.
    _displayedOpacity = static_cast<uint8_t>(_shadowOpacity * displayedOpacity);
    setColor(_shadowColor);
    getGLProgram()->setUniformsForBuiltins(_shadowTransform);
    updateLetterSpriteTransforms();
    drawAllPages();
    // Restored before the colour, because setting the colour rewrites the quads with the current
    // opacity.
    _displayedOpacity = displayedOpacity;
    setColor(realColor);
}

void Label::updateLetterSpriteTransforms()
{
    for (Node* child : _children)
    {
        // The label's children also include pages, the tag test picks out the letter sprites of
        // page 0.
        if (child->getTag() >= 0)
            child->updateTransform();
    }
    // Letters of the later pages are children of their page's batch node.
    for (size_t page = 1; page < _batchNodes.size(); ++page)
    {
        for (Node* child : _batchNodes[page]->getChildren())
            child->updateTransform();
    }
}

void Label::drawAllPages()
{
    // Each atlas counts its own draw.
    for (SpriteBatchNode* page : _batchNodes)
    {
        TextureAtlas* atlas = page->getTextureAtlas();
        if (atlas->getTotalQuads() > 0)
            atlas->drawQuads();
    }
}

void Label::drawTextSprite(Renderer* renderer, uint32_t parentFlags)
{
    const Color3B& fill = _fontDefinition._fontFillColor;
    // The fill colour is baked into the texture, so a new text colour needs a new rendering.
    // Afterwards the definition holds that colour and the check passes until the next change.
    if (fill.r != _textColor.r || fill.g != _textColor.g || fill.b != _textColor.b)
    {
        updateContent();
        // The new rendering may fail and leave no sprite to draw.
        if (_textSprite == nullptr)
            return;
    }
    if (_shadowEnabled && _shadowNode == nullptr)
    {
        // Uses the text's own texture, so nothing is rendered twice; it is made on first need and
        // again after each content update.
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
        if (_shadowNode != nullptr)
        {
            _shadowNode->retain();
            if (_blendFuncDirty)
                _shadowNode->setBlendFunc(_blendFunc);
            _shadowNode->setAnchorPoint(Vec2::ZERO);
            _shadowNode->setColor(_shadowColor);
            _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * _displayedOpacity));
            _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
            Node::addChild(_shadowNode, 0, Node::INVALID_TAG);
        }
    }
    // Visited before the text so that it lies behind it. Both sprites are visited by hand because
    // the label's visit does not walk its children.
    if (_shadowNode != nullptr)
        _shadowNode->visit(renderer, _modelViewTransform, parentFlags);
    _textSprite->visit(renderer, _modelViewTransform, parentFlags);
}

} // namespace tesmo
