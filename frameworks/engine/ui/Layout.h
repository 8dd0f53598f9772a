/*
 * Gives a widget a background, a clipping rectangle, an arrangement of its children and a focus
 * search through them. Background settings live in fields of their own, apart from the nodes that
 * show them; those pointers start as null, while the settings have defaults. Placement and the
 * clipping rectangle each have a dirty flag that starts true. The focus travels between layouts in
 * two steps that belong together: one layout raises _isFocusPassing on another, then calls
 * findNextFocusedWidget on it.
 */
#pragma once

#include "core/ObjectFactory.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/StencilClipState.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"

#include <GLES2/gl2.h>

namespace tesmo
{
class DrawNode;
class LayerColor;
class LayerGradient;
} // namespace tesmo

namespace tesmo::ui
{

// The container widget: a colour, gradient and image background, clipping of
// all it draws to its own rectangle (stencil or scissor), and placement of its
// widget children by a layout manager, run lazily before drawing.
class Layout : public Widget, public LayoutProtocol
{
public:
    // Besides placement, the type sets the axis of the focus: HORIZONTAL steps through the
    // children on left and right, VERTICAL on up and down. With ABSOLUTE and RELATIVE a key leaves
    // the focus on the current widget.
    enum class Type
    {
        ABSOLUTE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        RELATIVE = 3,
    };
    enum class ClippingType
    {
        STENCIL = 0,
        SCISSOR = 1,
    };
    enum class BackGroundColorType
    {
        NONE = 0,
        SOLID = 1,
        GRADIENT = 2,
    };

    static Layout* create();
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    Layout();
    ~Layout() override;

    bool init() override;
    std::string getDescription() const override;

    // ---- Background ----
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void removeBackGroundImage();
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _cColor; }
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _gStartColor; }
    const Color3B& getBackGroundEndColor() const { return _gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    Node* getBackGroundImage() const { return _backGroundImage; }

    // ---- Clipping ----
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    const Rect& getClippingRect();

    // ---- Layout ----
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // Only raises the flag, so the children keep their places until doLayout runs, and several
    // requests before that cost one pass.
    void requestDoLayout() { _doLayoutDirty = true; }
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override;
    const Vector<Node*>& getLayoutElements() const override;

    // ---- Focus ----
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    // When false, a layout that receives the focus does not look among its children: it hands the
    // search to its parent layout, or returns itself if it has none.
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    // Callers must expect nullptr, for instance when current is null and this layout neither has
    // the focus nor is being handed it.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // ---- Node ----
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void onExit() override;
    using Widget::visit;
    // An override of one overload would hide the others inherited from Widget, which the
    // using-declaration above prevents.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Stencil-clipped layouts being drawn, shared with ClippingNode; -1 between frames.
    static int getStencilLayer();

    // (direction, widget that had the focus) -> child index; init binds the nearest search.
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

protected:
    bool isOwnPart(const Node* child) const override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void supplyMissingLayoutParameter(Widget* child);
    void addBackGroundImage();
    void loadBackGroundImage();
    void addBackGroundColorLayer();
    void removeBackGroundColorLayers(BackGroundColorType type);
    void setStencilClippingSize();
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Where this layout clips now, intersected with its clipping layout ancestors.
    Rect computeClippingRect();
    // Stencil clipping has a middle step because the mask must be drawn into the stencil buffer
    // before the content can be tested against it. A scissor rectangle is plain GL state and needs
    // only a before and an after.
    void onBeforeVisitStencil();
    void onAfterDrawStencil();
    void onAfterVisitStencil();
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    // ---- Focus search ----
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    bool checkFocusEnabledChild() const;
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarestDistance(Widget* baseWidget);
    int findFirstFocusEnabledWidgetIndex() const;
    Widget* findFirstNonLayoutWidget();
    Widget* getChildWidgetByIndex(ssize_t index) const;
    Vec2 getWorldCenterPoint(Widget* widget) const;
    Size getLayoutAccumulatedSize() const;
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    Widget* stepFocus(FocusDirection direction, Widget* current, bool forward);
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;

    bool _clippingEnabled = false;
    bool _backGroundScale9Enabled = false;
    // Held as a plain Node because it can be nine-sliced or not. The LayoutBackGroundImage helpers
    // cast it without a check, so they may be given this pointer only while it is a nine-sliced
    // one.
    Node* _backGroundImage = nullptr;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    LayerColor* _colorRender = nullptr;
    LayerGradient* _gradientRender = nullptr;
    // The solid colour is stored apart from the two gradient ends, so getBackGroundColor does not
    // report a gradient.
    Color3B _cColor = Color3B::WHITE;
    Color3B _gStartColor = Color3B::WHITE;
    Color3B _gEndColor = Color3B::WHITE;
    // Points straight down, as y grows upwards here: the focus search takes a larger y as UP.
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    uint8_t _cOpacity = 255;
    Size _backGroundImageTextureSize;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;
    bool _doLayoutDirty = true;
    bool _clippingRectDirty = true;

    StencilClipState _stencilClip{"Layout"};

    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;

    bool _loopFocus = false;
    bool _passFocusToChild = true;
    // One-shot flag, raised by the layout that hands over the focus and cleared at the start of
    // findNextFocusedWidget. Left standing, it would make the next key look like another
    // hand-over.
    bool _isFocusPassing = false;

private:
    // The scissor state found before this layout's scissor pass, restored after it.
    GLboolean _savedScissorEnabled = GL_FALSE;
    // In the order GL uses for GL_SCISSOR_BOX: x, y, width, height. Being kept per layout, it lets
    // nested scissor passes each put back what they found.
    GLint _savedScissorBox[4] = {0, 0, 0, 0};
};

} // namespace tesmo::ui
