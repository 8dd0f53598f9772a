#include "effects/ScenePicture.h"

#include "core/Configuration.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "effects/Grabber.h"
#include "effects/GridSurfacePool.h"
#include "renderer/RenderTexture.h"
#include "sprites-text-menus/Sprite.h"

namespace tesmo
{

RenderTexture* ScenePicture::take(Scene* scene, const Color4F& background)
{
    const Size& size = Director::getInstance()->getWinSize();
    // The texture and its depth and stencil buffer come back to the pool once the picture is gone.
    const GridSurfacePool::Surface surface = GridSurfacePool::lend();
    if (surface.texture == nullptr)
        return nullptr;
    RenderTexture* picture = RenderTexture::createOnFramebuffer(
        static_cast<int>(size.width), static_cast<int>(size.height), surface.texture,
        surface.grabber->getFrameBuffer(), surface.grabber);
    if (picture == nullptr)
        return nullptr;
    picture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    picture->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    // A new depth buffer holds no defined values: a model would be hidden by what it holds.
    picture->beginWithClear(background.r, background.g, background.b, background.a, 1.0f, 0);
    scene->visit();
    picture->end();
    return picture;
}

GLenum ScenePicture::depthStencilFormat()
{
    return Configuration::getInstance()->checkForGLExtension("GL_OES_packed_depth_stencil") ? kDepth24Stencil8 : 0;
}

} // namespace tesmo
