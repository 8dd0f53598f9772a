#pragma once

#include "core/Node.h"
#include "core/math/Rect.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace tesmo
{

class Sprite;

// A node with an off-screen framebuffer whose colour attachment is a texture it shows through its
// own sprite. Between `begin` and `end` whatever is visited draws into the texture. The GL work
// runs from commands in the renderer's pass; the node stays alive until the pass that runs its
// commands is over. Without a framebuffer (failed or never initialised) or without a sprite it
// draws nothing and its passes, clears, reads and saves do nothing.
//
// Passes nest, of one texture or several, in whatever order a script ends them: each pass has its
// own queue and commands, and its end returns to the framebuffer, viewport and matrices that were
// current at its begin. An end that crosses passes begun after it (a:begin() b:begin() a:end())
// is logged once, and those passes draw on into their own textures; an end without a begin is
// logged and ignored. A pass still open after the scene's visit (and its listeners) or after the
// frame's draw is closed there, logged, so that no pass outlives the frame it was begun in.
//
// A script in a loop may repeat any of these, or any refusal below, thousands of times a frame:
// each kind of line is written once a frame for the texture, with the count at the frame's end
// when it came again.
class RenderTexture : public Node
{
public:
    // Without initWithWidthAndHeight it has no framebuffer and does nothing.
    RenderTexture();

    // Null (logged) for a side <= 0, a texture GL cannot make, or an incomplete framebuffer.
    static RenderTexture* create(int width, int height);
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format);
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat);

    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format);
    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format, GLuint depthStencilFormat);

    // Draws through `framebuffer`, whose colour is `texture` (at least width x height in pixels),
    // held with its `owner` until the node goes: the owner deletes the framebuffer and its
    // depth and stencil buffer. Null (logged) as `create` is, or for a texture too small.
    static RenderTexture* createOnFramebuffer(int width, int height, Texture2D* texture, GLuint framebuffer,
                                              Ref* owner);

    // Refused while the frame is being drawn, with kMostOpenPasses passes open and past
    // kMostPassesAFrame in a frame: logged the first time in a frame for the texture, with the count
    // at the frame's end when it was refused again.
    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue);
    virtual void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    // Ends the texture's newest open pass. An `end` without its `begin` is ignored (logged).
    virtual void end();
    // Passes begun and not yet ended, of every render texture.
    static size_t openPassCount();
    // Ends, newest first and logged, the passes begun since `count` were open: a script call that
    // failed between a begin and its end would otherwise send the rest of the frame into the
    // texture.
    static void endPassesBegunSince(size_t count);
    // Ends, newest first and logged, every pass still open: the Director's frame calls it after the
    // scene's visit and after its draw.
    static void closePassesLeftOpen();
    // Logs, for each texture, how often a line named once in a frame now drawn was asked for in
    // it, where more than once: the Director's frame calls it when it is drawn.
    static void reportRepeatedLines();
    // Passes open at once, over every render texture: each nests a queue in the one before.
    static constexpr size_t kMostOpenPasses = 64;
    // Passes one texture may queue for one frame.
    static constexpr size_t kMostPassesAFrame = 1024;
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
    // it, when there is nothing to save or while the frame is being drawn; a write that fails later
    // is logged with its path.
    bool saveToFile(const std::string& filename, bool isRGBA = true);
    bool saveToFile(const std::string& filename, Image::Format format, bool isRGBA = true);
    // The saves the texture keeps: those queued and not yet run, and those run since the first
    // save of the frame dropped the ones before. A refused save keeps nothing.
    size_t keptSaveCount() const { return _pendingSaves.size(); }

    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    // Refused (logged) unless every number is finite and both rectangles have area.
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

    // What a clear queued with a begin sets, as it was asked.
    struct ClearValues
    {
        GLbitfield flags = 0;
        Color4F color;
        float depth = 0.0f;
        int stencil = 0;
    };
    struct Pass;

    // The new open pass, its clear queued after its begin when one is given; null when refused.
    Pass* beginPass(const ClearValues* clear);
    // A pass that begins with that clear, the values kept as the texture's clear values.
    Pass* beginClearing(const ClearValues& clear);
    // Ends that open pass, wherever it lies among the open ones.
    void endPass(Pass& pass);
    void onBegin(Pass& pass);
    void onEnd(const Pass& pass);
    void onClear(const ClearValues& clear);
    void onSaveToFile(const std::string& fileName, bool isRGBA);

    bool isUsable() const { return _fbo != 0 && _sprite != nullptr && _texture != nullptr; }
    // The pixel sides of a texture of width x height points, which the pass rectangles then cover;
    // false (logged) when GL can make none.
    bool pixelSides(int width, int height, int& pixelsWide, int& pixelsHigh);
    // Shows the texture, now the framebuffer's colour, through a new sprite.
    bool adoptTexture(Texture2D* texture);
    bool initOnFramebuffer(int width, int height, Texture2D* texture, GLuint framebuffer, Ref* owner);
    // Keeps the node alive until the frame's pass that runs the command is over; false, queueing
    // nothing, while the frame is being drawn.
    bool queue(CustomCommand& command, float globalOrder, std::function<void()> work);
    void adjustProjection();
    void clearCopyTexture();
    // How log lines name the texture: its name, if it has one, and its size.
    std::string describe() const;

    bool _keepMatrix = false;
    Rect _rtTextureRect;
    Rect _fullRect;
    Rect _fullviewPort;
    GLuint _fbo = 0;
    GLuint _depthRenderBuffer = 0;
    // Set when the framebuffer is lent: what deletes it.
    Ref* _framebufferOwner = nullptr;
    Texture2D* _texture = nullptr;
    Texture2D* _textureCopy = nullptr;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    GLbitfield _clearFlags = 0;
    Color4F _clearColor;
    float _clearDepth = 0.0f;
    int _clearStencil = 0;
    bool _autoDraw = false;
    Sprite* _sprite = nullptr;

private:
    // What a script in a loop can make the texture log again and again in one frame: each kind is
    // logged the first time in a frame, its count at the frame's end when it came again.
    enum class Notice : uint8_t
    {
        OpenPasses,
        PassesAFrame,
        BeginWhileDrawn,
        EndWhileDrawn,
        EndWithoutBegin,
        CrossingEnd,
        ClosedAfterFailedCall,
        ClosedLeftOpen,
        InitialisedAlready,
        SpriteRefused,
        ViewportRefused,
        SaveOutside,
        QueuedWhileDrawn,
        NothingReadBack,
        WriteFailed,
        NoMemoryToRead,
    };
    static constexpr size_t kNoticeKinds = 16;
    struct NoticeTally
    {
        // The render pass the call was made for.
        uint64_t frame = 0;
        size_t count = 0;
    };
    // The kind's text, the line itself where it has no details, and what its count line names.
    static std::string noticeText(Notice notice);
    // Counts the notice for the frame the call is made for; true the first time in it, when the
    // caller logs its line.
    bool countNotice(Notice notice);
    // Logs the notice's text the first time in the frame, counting it.
    void notify(Notice notice);
    // Logs the counts of the notices made more than once in a frame drawn by now (or in any
    // frame, with `anyFrame`) and forgets them; false when none is left to report.
    bool reportRepeats(bool anyFrame);
    // Logs the count when the notice was made more than once, and forgets it.
    void reportRepeat(NoticeTally& tally, Notice notice);
    // Textures with a notice counted in a frame whose count is not reported yet.
    static std::vector<RenderTexture*>& texturesNoticing();

    // Every pass open now, of whichever render texture, in the order they were begun.
    static std::vector<Pass*>& passesOpen();
    // A pass neither open nor queued for the coming frame, or a new one; null past kMostPassesAFrame.
    Pass* takePass();
    // Takes the pass off the open ones, the renderer's group stack and the Director's matrix stacks.
    void leavePass(Pass& pass);

    // Reused once the frame they were queued for is drawn.
    std::vector<std::unique_ptr<Pass>> _passes;
    // One command per save, so that several saves in one frame each write their file; those
    // that ran are dropped at the first save of a later frame.
    struct PendingSave
    {
        CustomCommand command;
        bool done = false;
    };
    std::list<std::unique_ptr<PendingSave>> _pendingSaves;
    uint64_t _savesSweptFor = 0;
    // The render pass every pass is taken for, once a begin found none free.
    uint64_t _passesFullFor = 0;
    std::array<NoticeTally, kNoticeKinds> _notices{};
};

} // namespace tesmo
