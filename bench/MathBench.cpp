/*
 * Times two matrix operations on one fixed transform made of a translation, a rotation and a
 * scale. Nothing here touches a node or a renderer.
 */
#include "core/math/Mat4.h"
#include "core/math/Quaternion.h"

#include <benchmark/benchmark.h>

namespace
{

tesmo::Mat4 sampleTransform()
{
    tesmo::Mat4 m;
    tesmo::Mat4::createTranslation(12.0f, -4.0f, 3.0f, &m);
    // The four components are 1, 2, 3 and 4 divided by the square root of 30, so their squares add
    // up to 1.
    m.rotate(tesmo::Quaternion(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f));
    m.scale({2.0f, 0.5f, 1.5f});
    return m;
}

// Node-to-world: one product per ancestor every frame.
void BM_Mat4Multiply(benchmark::State& state)
{
    const tesmo::Mat4 a = sampleTransform();
    const tesmo::Mat4 b = sampleTransform().getInversed();
    tesmo::Mat4 product;
    for (auto _ : state)
    {
        tesmo::Mat4::multiply(a, b, &product);
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_Mat4Multiply);

// Bounding boxes and vertex positions: four corners per quad.
void BM_Mat4TransformPoint(benchmark::State& state)
{
    const tesmo::Mat4 m = sampleTransform();
    tesmo::Vec3 point(1.0f, 2.0f, 0.0f);
    for (auto _ : state)
    {
        m.transformPoint(&point);
        benchmark::DoNotOptimize(point);
        // Without this reset each pass would transform the previous pass's result.
        point.set(1.0f, 2.0f, 0.0f);
    }
}
BENCHMARK(BM_Mat4TransformPoint);

} // namespace
