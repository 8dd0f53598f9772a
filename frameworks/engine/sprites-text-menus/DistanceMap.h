#pragma once

namespace tesmo
{

// Signed distance maps of glyph coverage, after Gustavson and Strand's anti-aliased Euclidean
// distance transform. A map has a margin of 3 pixels left, right and (6 rows) below the glyph;
// 128 is the edge, values rise by 16 per pixel inwards and fall by 16 per pixel outwards.

// The map of a width x height coverage bitmap: (width + 6) x (height + 6) bytes from malloc,
// freed by the caller with free(); null for a size below 1.
unsigned char* makeDistanceMap(const unsigned char* bitmap, long width, long height);

// The normalised gradient of every inner pixel whose value lies strictly between 0 and 1; the
// other pixels keep what gx and gy held.
void computegradient(const double* image, int width, int height, double* gx, double* gy);

// Distance from a pixel's centre to the edge through it, from its coverage a and the edge
// direction (gx, gy).
double edgedf(double gx, double gy, double a);

// Distance from pixel c to the edge pixel at offset (xc, yc) from it, with (xi, yi) the
// offset as seen from c.
double distaa3(const double* image, const double* gximage, const double* gyimage, int width, int c, int xc,
               int yc, int xi, int yi);

// Sweeps until stable; leaves each pixel's distance to the nearest edge in dist and the offset
// to that edge pixel in distx and disty.
void edtaa3(const double* image, const double* gx, const double* gy, int width, int height, short* distx,
            short* disty, double* dist);

} // namespace tesmo
