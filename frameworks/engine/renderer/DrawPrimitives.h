#pragma once

#include "core/Colors.h"
#include "core/math/Vec2.h"

#include <GLES2/gl2.h>

namespace tesmo
{

class PointArray;

// Immediate drawing with one colour: each call draws at once with the shared uniform-colour
// program and queues nothing, so callers use it only while GL drawing is under way (from a
// custom command or a script's draw handler). A shape whose vertex count does not fit GL's
// int, or whose vertices cannot be allocated, is refused with a log line; circles and splines
// of 0 segments, splines without points and polygons under 2 points draw nothing; a circle or
// curve of more than segmentbound::kMaxSegments segments is drawn with that many, with a log line.
namespace DrawPrimitives
{

// Lets go of the program; the next draw fetches it again. Colour and point size stay.
void free();

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
void drawRect(Vec2 origin, Vec2 destination);
void drawSolidRect(Vec2 origin, Vec2 destination, Color4F color);
void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon);
void drawSolidPoly(const Vec2* vertices, unsigned int numberOfPoints, Color4F color);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);

void setDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void setDrawColor4B(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
// In points: multiplied by the Director's content scale factor.
void setPointSize(GLfloat pointSize);

// The current colour and point size (pixels).
Color4F getDrawColor();
GLfloat getPointSize();

} // namespace DrawPrimitives
} // namespace tesmo
