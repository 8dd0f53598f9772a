#pragma once

#include "core/Node.h"
#include "core/math/Rect.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>

#include <list>
#include <memory>
#include <string>

namespace tesmo
{

class EventListenerCustom;
class Sprite;

// A node with an off-screen framebuffer whose colour attachment is a texture it shows through its
// own sprite. Between `begin` and `end` whatever is visited draws into the texture. The GL work
// runs from commands in the renderer's pass; the node stays alive until the pass that runs its
// commands is over. Without a framebuffer (failed or never initialised) or without a sprite it
// draws nothing and its passes, clears, reads and saves do nothing.
class RenderTexture : public Node
{
public:
    // Without initWithWidthAndHeight it has no framebuffer and does nothing.
    RenderTexture() = default;

    // Null (logged) for a side <= 0, a texture GL cannot make, or an incomplete framebuffer.
    static RenderTexture* create(int width, int height);
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format);
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat);

    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format);
    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat);

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    // An `end` without its `begin` is ignored (logged).
    virtual void end();
    // Passes begun and not yet ended, of every render texture.
    static size_t openPassCount();
    // Ends, newest first and logged, the passes begun since `count` were open: a script call that
    // failed between a begin and its end would otherwise send the rest of the frame into the
    // texture.
    static void endPassesBegunSince(size_t count);
    // "end" is a reserved word in Lua.
    void endToLua() { end(); }
    virtual void clearDepth(float depthValue);
    virtual void clearStencil(int stencilValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                GLbitfield flags);
    void clear(float r, float g, float b, float a);

    // The caller owns the image; null without a texture.
    Image* newImage(bool flipImage = true);
    // Names are relative to the writable directory. False, queueing nothing, for a name that leaves
    // it or when there is nothing to save; a write that fails later is logged with its path.
    bool saveToFile(const std::string& filename, bool isRGBA = true);
    bool saveToFile(const std::string& filename, Image::Format format, bool isRGBA = true);

    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    void setVirtualViewport(const Vec2& rtBegin, const Rect& fullRect, const Rect& fullViewport);
    GLbitfield getClearFlags() const { return _clearFlags; }
    void setClearFlags(GLbitfield clearFlags) { _clearFlags = clearFlags; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    float getClearDepth() const { return _clearDepth; }
    void setClearDepth(float clearDepth) { _clearDepth = clearDepth; }
    int getClearStencil() const { return _clearStencil; }
    void setClearStencil(int clearStencil) { _clearStencil = clearStencil; }
    bool isAutoDraw() const { return _autoDraw; }
    void setAutoDraw(bool isAutoDraw) { _autoDraw = isAutoDraw; }
    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    Texture2D* getTexture() const { return _texture; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    ~RenderTexture() override;

    void onBegin();
    void onEnd();
    void onClear();
    void onClearDepth();
    void onSaveToFile(const std::string& fileName, bool isRGBA);

    bool isUsable() const { return _fbo != 0 && _sprite != nullptr && _texture != nullptr; }
    // Keeps the node alive until the frame's pass that runs the command is over.
    void queue(CustomCommand& command, std::function<void()> work);
    void adjustProjection();
    void closeOpenPasses();
    void clearCopyTexture();

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;
    GLuint _fbo = 0;
    GLuint _depthRenderBuffer = 0;
    GLint _oldFBO = 0;
    Texture2D* _texture = nullptr;
    Texture2D* _textureCopy = nullptr;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    GLbitfield _clearFlags = 0;
    Color4F _clearColor;
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;
    Sprite* _sprite = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _beginWithClearCommand;
    CustomCommand _clearDepthCommand;
    CustomCommand _clearCommand;
    CustomCommand _beginCommand;
    CustomCommand _endCommand;
    Mat4 _oldTransMatrix;
    Mat4 _oldProjMatrix;
    Mat4 _transformMatrix;
    Mat4 _projectionMatrix;

private:
    // Passes begun and not yet ended; closed after the scene's visit when a caller forgot.
    int _openPasses = 0;
    // Held, with the dispatcher it was added to: a script may remove every listener or put
    // another dispatcher in the Director's place meanwhile.
    EventListenerCustom* _afterVisitListener = nullptr;
    EventDispatcher* _afterVisitDispatcher = nullptr;
    // One command per save, so that several saves in one frame each write their file; those
    // that ran are dropped at the next save.
    struct PendingSave
    {
        CustomCommand command;
        bool done = false;
    };
    std::list<std::unique_ptr<PendingSave>> _pendingSaves;
};

} // namespace tesmo
