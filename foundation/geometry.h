// Point, size and rectangle value records. A default-constructed rectangle
// (0, 0, -1, -1) means "no rectangle"; receivers test for it with IsEmpty().
#pragma once

struct FloatPoint;
struct DoublePoint;

struct IntPoint {
    int x = 0;
    int y = 0;

    IntPoint() = default;
    IntPoint(int px, int py) : x(px), y(py) {}
    explicit IntPoint(const FloatPoint& p);

    bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const IntPoint& o) const { return !(*this == o); }
};

struct FloatPoint {
    float x = 0;
    float y = 0;

    FloatPoint() = default;
    FloatPoint(float px, float py) : x(px), y(py) {}
    FloatPoint(double px, double py) : x(static_cast<float>(px)), y(static_cast<float>(py)) {}
    explicit FloatPoint(const IntPoint& p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}
    explicit FloatPoint(const DoublePoint& p);

    FloatPoint operator*(float factor) const { return FloatPoint(x * factor, y * factor); }
    FloatPoint operator-(const FloatPoint& o) const { return FloatPoint(x - o.x, y - o.y); }
    bool operator==(const FloatPoint& o) const { return x == o.x && y == o.y; }
};

struct DoublePoint {
    double x = 0;
    double y = 0;

    DoublePoint() = default;
    DoublePoint(double px, double py) : x(px), y(py) {}
    explicit DoublePoint(const FloatPoint& p) : x(p.x), y(p.y) {}
    explicit DoublePoint(const IntPoint& p) : x(p.x), y(p.y) {}
    bool operator==(const DoublePoint& o) const { return x == o.x && y == o.y; }
};

inline IntPoint::IntPoint(const FloatPoint& p) : x(static_cast<int>(p.x)), y(static_cast<int>(p.y)) {}
inline FloatPoint::FloatPoint(const DoublePoint& p)
    : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}

struct FloatRect;
struct DoubleRect;

struct IntRect {
    int x = 0;
    int y = 0;
    int width = -1;
    int height = -1;

    IntRect() = default;
    IntRect(int px, int py, int w, int h) : x(px), y(py), width(w), height(h) {}

    // True for the "no rectangle" value.
    bool IsEmpty() const { return width == -1 && height == -1; }

    bool operator==(const IntRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const IntRect& o) const { return !(*this == o); }

    // In place; all four fields become 0 when the rectangles do not overlap
    // (touching edges do not overlap).
    void Intersect(const IntRect& other);
    IntRect GetIntersection(const IntRect& other) const;
    void Inflate(int left, int top, int right, int bottom);
};

struct FloatRect {
    float x = 0;
    float y = 0;
    float width = -1;
    float height = -1;

    FloatRect() = default;
    FloatRect(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}
    explicit FloatRect(const IntRect& r)
        : x(static_cast<float>(r.x)), y(static_cast<float>(r.y)),
          width(static_cast<float>(r.width)), height(static_cast<float>(r.height)) {}
    explicit FloatRect(const DoubleRect& r);

    bool IsEmpty() const { return width == -1 && height == -1; }
    bool operator==(const FloatRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const FloatRect& o) const { return !(*this == o); }

    void Intersect(const FloatRect& other);
};

struct DoubleRect {
    double x = 0;
    double y = 0;
    double width = -1;
    double height = -1;

    DoubleRect() = default;
    DoubleRect(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}
    explicit DoubleRect(const FloatRect& r) : x(r.x), y(r.y), width(r.width), height(r.height) {}
    explicit DoubleRect(const IntRect& r) : x(r.x), y(r.y), width(r.width), height(r.height) {}

    bool IsEmpty() const { return width == -1 && height == -1; }
    bool operator==(const DoubleRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const DoubleRect& o) const { return !(*this == o); }
};

inline FloatRect::FloatRect(const DoubleRect& r)
    : x(static_cast<float>(r.x)), y(static_cast<float>(r.y)),
      width(static_cast<float>(r.width)), height(static_cast<float>(r.height)) {}
