/*
 * Declares the check box widget, whose images, names, types and refit marks sit in parallel arrays
 * that share the Image enum as their index. Public loaders fill one slot each, and the protected
 * overrides show, fit and mirror the sprites. The selection can be set from code without notice or
 * flipped by a touch, which reports to the single registered listener.
 */
#pragma once

#include "core/ObjectFactory.h"
#include "ui/Widget.h"

#include <array>
#include <functional>
#include <string>

namespace tesmo
{
class Sprite;
} // namespace tesmo

namespace tesmo::ui
{

// A two-state toggle drawn from a box, the box while pressed, a cross shown while
// selected, and the box and cross when disabled. A touch that ends on it toggles the
// state and reports the new one.
class CheckBox : public Widget
{
public:
    enum class EventType
    {
        SELECTED = 0,
        UNSELECTED = 1,
    };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    CheckBox();
    ~CheckBox() override;

    bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType texType);
    std::string getDescription() const override;

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGround(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& name, TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& name, TextureResType texType = TextureResType::LOCAL);

    void setSelectedState(bool selected);
    bool getSelectedState() const { return _isSelected; }
    // Holds one listener: a second call replaces the first, and an empty function turns reporting
    // off.
    void addEventListener(const ccCheckBoxCallback& callback);

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // The five images in loader order: box, box selected, cross, box disabled, cross disabled.
    enum Image
    {
        BACKGROUND = 0,
        BACKGROUND_SELECTED = 1,
        FRONT_CROSS = 2,
        BACKGROUND_DISABLED = 3,
        FRONT_CROSS_DISABLED = 4,
        IMAGE_COUNT = 5,
    };
    // Null until initRenderer has run. IMAGE_COUNT is a size and not a valid argument.
    Sprite* getRenderer(Image image) const { return _renderers[image]; }

protected:
    bool isOwnPart(const Node* child) const override;
    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void releaseUpEvent() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // The braces set every pointer to null, which the null tests in the loaders and handlers
    // depend on.
    std::array<Sprite*, IMAGE_COUNT> _renderers{};
    // Starts true on purpose: init calls setSelectedState(false), which would return early on an
    // equal value and leave the cross sprite visible.
    bool _isSelected = true;
    ccCheckBoxCallback _checkBoxEventCallback;
    // Entries mean something only where the matching file name is not empty.
    std::array<TextureResType, IMAGE_COUNT> _texTypes{};
    std::array<std::string, IMAGE_COUNT> _fileNames;
    // One true per image, so that the first fitting pass covers them all. An image added to the
    // enum needs its own entry here, as an element left out starts false.
    std::array<bool, IMAGE_COUNT> _adaptDirty{true, true, true, true, true};

private:
    // The shared path behind the five public loaders and cloning; an empty name leaves the slot
    // unchanged.
    void loadImage(Image image, const std::string& name, TextureResType texType);
    // The normal cross has no parameter here, because its visibility is decided separately.
    void showImages(bool background, bool backgroundSelected, bool backgroundDisabled, bool crossDisabled);
    void sendSelectionEvent(EventType type);
};

} // namespace tesmo::ui
