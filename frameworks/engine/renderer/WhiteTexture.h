#pragma once

namespace tesmo
{

class Texture2D;

// The key of the shared 2 x 2 white texture in the Director's texture cache.
inline constexpr const char* kSharedWhiteTextureKey = "/cc_2x2_white_image";

// The shared 2 x 2 white texture, made on first use: what a textured program samples for
// something that has texture coordinates but no image, so that it shows its colour alone.
// Null without a texture cache. Not retained.
Texture2D* sharedWhiteTexture();

} // namespace tesmo
