#include <gtest/gtest.h>

#include <vector>

#include "foundation/imagerect.h"

namespace {

// A marked image that is turned and mirrored pixel by pixel.
struct Grid {
    int width;
    int height;
    std::vector<bool> marks;

    Grid(int w, int h) : width(w), height(h), marks(static_cast<size_t>(w * h), false) {}
    bool At(int x, int y) const { return marks[static_cast<size_t>(y * width + x)]; }
    void Set(int x, int y) { marks[static_cast<size_t>(y * width + x)] = true; }

    // Turned clockwise: the new top row is the old left column read from
    // the bottom up.
    Grid TurnedClockwise() const
    {
        Grid turned(height, width);
        for (int row = 0; row < turned.height; ++row)
            for (int column = 0; column < turned.width; ++column)
                if (At(row, height - 1 - column))
                    turned.Set(column, row);
        return turned;
    }
    Grid Mirrored() const
    {
        Grid mirrored(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(width - 1 - x, y))
                    mirrored.Set(x, y);
        return mirrored;
    }
    // The bounding box of the marks.
    FloatRect Bounds() const
    {
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return FloatRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left + 1),
                         static_cast<float>(bottom - top + 1));
    }
};

Grid Oriented(const Grid& grid, int turns, bool mirrored)
{
    Grid result = grid;
    for (int i = 0; i < turns; ++i)
        result = result.TurnedClockwise();
    return mirrored ? result.Mirrored() : result;
}

TEST(ImageRect, KnownQuarterTurn)
{
    const ImageRect turned = ImageRect(FloatRect(0, 0, 10, 20)).Transform(100, 50, 1, false);
    EXPECT_EQ(static_cast<const FloatRect&>(turned), FloatRect(30, 0, 20, 10));
    EXPECT_TRUE(turned.IsPixels());
    EXPECT_TRUE(turned.IsDefined());
}

TEST(ImageRect, AllEightOrientationsMatchAPixelByPixelMapping)
{
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{7, 5}, {4, 4}, {1, 6}, {9, 2}};
    for (const Size& size : sizes) {
        for (int left = 0; left < size.width; left += 2)
            for (int top = 0; top < size.height; top += 2)
                for (int w = 1; left + w <= size.width; w += 2)
                    for (int h = 1; top + h <= size.height; h += 3) {
                        Grid grid(size.width, size.height);
                        for (int y = top; y < top + h; ++y)
                            for (int x = left; x < left + w; ++x)
                                grid.Set(x, y);
                        const ImageRect pixels(FloatRect(static_cast<float>(left), static_cast<float>(top),
                                                         static_cast<float>(w), static_cast<float>(h)));
                        const ImageRect fractions(DoubleRect(static_cast<double>(left) / size.width,
                                                             static_cast<double>(top) / size.height,
                                                             static_cast<double>(w) / size.width,
                                                             static_cast<double>(h) / size.height));
                        for (int turns = 0; turns < 4; ++turns)
                            for (bool mirrored : {false, true}) {
                                const Grid oriented = Oriented(grid, turns, mirrored);
                                const FloatRect expected = oriented.Bounds();
                                const ImageRect got = pixels.Transform(size.width, size.height, turns, mirrored);
                                ASSERT_EQ(static_cast<const FloatRect&>(got), expected)
                                    << size.width << "x" << size.height << " rect " << left << "," << top << ","
                                    << w << "," << h << " turns " << turns << " mirrored " << mirrored;

                                const ImageRect relative =
                                    fractions.Transform(size.width, size.height, turns, mirrored);
                                EXPECT_FALSE(relative.IsPixels());
                                EXPECT_NEAR(relative.x, expected.x / oriented.width, 1e-6);
                                EXPECT_NEAR(relative.y, expected.y / oriented.height, 1e-6);
                                EXPECT_NEAR(relative.width, expected.width / oriented.width, 1e-6);
                                EXPECT_NEAR(relative.height, expected.height / oriented.height, 1e-6);
                            }
                    }
    }
}

TEST(ImageRect, TurnsCountModuloFour)
{
    const ImageRect rect(FloatRect(1, 2, 3, 1));
    for (int turns = -4; turns < 8; ++turns)
        EXPECT_EQ(static_cast<const FloatRect&>(rect.Transform(6, 5, turns, true)),
                  static_cast<const FloatRect&>(rect.Transform(6, 5, ((turns % 4) + 4) % 4, true)))
            << turns;
}

TEST(ImageRect, ConstructionAndAssignmentFlags)
{
    const ImageRect none;
    EXPECT_FALSE(none.IsDefined());
    EXPECT_FALSE(none.IsPixels());
    EXPECT_TRUE(none.IsEmpty());

    const ImageRect relative(DoubleRect(0, 0, 1, 1));
    EXPECT_TRUE(relative.IsDefined());
    EXPECT_FALSE(relative.IsPixels());
    EXPECT_EQ(static_cast<const FloatRect&>(relative.Transform(40, 30, 1, false)), FloatRect(0, 0, 1, 1));

    ImageRect assigned = none;
    assigned = FloatRect(1, 2, 3, 4);
    EXPECT_TRUE(assigned.IsDefined());
    EXPECT_FALSE(assigned.IsPixels());
    ImageRect pixels(FloatRect(0, 0, 5, 5));
    pixels = FloatRect(1, 1, 2, 2);
    EXPECT_TRUE(pixels.IsPixels());
    EXPECT_EQ(static_cast<const FloatRect&>(pixels), FloatRect(1, 1, 2, 2));
}

} // namespace
