#include "core/DrawRehearsal.h"

#include "core/Director.h"
#include "core/Node.h"
#include "core/Scene.h"
#include "effects/TransitionScene.h"
#include "platform/ios/GLView.h"
#include "renderer/Renderer.h"
#include "sprites-text-menus/LabelAtlas.h"

#include <GLES2/gl2.h>

namespace tesmo
{

namespace
{

bool s_inProgress = false;

bool renderQueuesEmpty(const Renderer& renderer)
{
    for (size_t queue = 0; queue < renderer.getRenderQueueCount(); ++queue)
    {
        if (renderer.getRenderQueueSize(static_cast<int>(queue)) != 0)
            return false;
    }
    return true;
}

// A surface starts with a zero stencil and frames never clear it (the nodes that use it clear their
// own bits): whatever the rehearsal left there goes. The GL state the clear needs is put back as it
// was, so the engine's state cache stays right.
void clearStencil()
{
    GLint writeMask = 0;
    GLint clearValue = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearValue);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glStencilMask(~0u);
    glClearStencil(0);
    if (scissor == GL_TRUE)
        glDisable(GL_SCISSOR_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    if (scissor == GL_TRUE)
        glEnable(GL_SCISSOR_TEST);
    glClearStencil(clearValue);
    glStencilMask(static_cast<GLuint>(writeMask));
}

// What the frame draws over the scene: the notification node and, when shown, the statistics (their
// labels as they read now: the frame updates the text, and the counters move only then).
void visitOverlays(Director& director, Renderer& renderer)
{
    if (Node* notification = director.getNotificationNode())
        notification->visit(&renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    if (!director.isDisplayStats())
        return;
    for (LabelAtlas* label :
         {director.getDrawnVerticesLabel(), director.getDrawnBatchesLabel(), director.getFPSLabel()})
    {
        if (label != nullptr)
            label->visit(&renderer, Mat4::IDENTITY, 0);
    }
}

} // namespace

bool DrawRehearsal::inProgress()
{
    return s_inProgress;
}

bool DrawRehearsal::drawNextFrame(Director& director)
{
    Renderer* renderer = director.getRenderer();
    GLView* view = director.getOpenGLView();
    Scene* scene = director.getNextScene() != nullptr ? director.getNextScene() : director.getRunningScene();
    // A transition sets its scenes and effects up when it enters: it is never drawn before.
    if (dynamic_cast<TransitionScene*>(scene) != nullptr)
        return false;
    if (renderer == nullptr || view == nullptr || scene == nullptr || s_inProgress ||
        renderer->isRendering() || !renderQueuesEmpty(*renderer) || !view->makeCurrent())
        return false;

    const ssize_t shownBatches = renderer->getDrawnBatches();
    const ssize_t shownVertices = renderer->getDrawnVertices();
    s_inProgress = true;
    director.pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    // Every transform computed afresh: a later visit of a node nothing changed since then reads
    // what the frame would have computed itself.
    scene->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    visitOverlays(director, *renderer);
    renderer->render();
    director.popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    s_inProgress = false;
    clearStencil();
    // Handed over now, the driver's threads draw it while the app waits: the first time they run
    // the new shaders and touch their memory, which the first frame would pay for otherwise.
    glFlush();
    // The statistics show the last frame's draws: the rehearsal is none.
    renderer->addDrawnBatches(shownBatches - renderer->getDrawnBatches());
    renderer->addDrawnVertices(shownVertices - renderer->getDrawnVertices());
    return true;
}

} // namespace tesmo
