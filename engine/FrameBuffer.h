#pragma once

#include <cstdint>

// The bar's dots: a red and a green plane of 16 rows, a bit a dot; yellow is both lit.
namespace engine {

// Where dots go: a frame buffer, or a picture wider than any bar.
class IDots {
public:
    // A dot at column `x` of row `y` (0-15); dots outside are left out by the target.
    virtual void Set(int x, int y, bool red, bool green) = 0;

protected:
    ~IDots() = default;
};

class FrameBuffer final : public IDots {
public:
    static constexpr int kRows = 16;
    static constexpr int kMaxWidth = 1024;

    explicit FrameBuffer(int width = 160) { SetWidth(width); }

    // A new width (1-1024, clamped) leaves the bar dark.
    void SetWidth(int width);
    int Width() const { return width_; }
    void Clear();
    // Outside the bar a dot is dark and setting it does nothing.
    void Set(int x, int y, bool red, bool green) override;
    bool Red(int x, int y) const { return Get(red_, x, y); }
    bool Green(int x, int y) const { return Get(green_, x, y); }

private:
    using Plane = std::uint8_t[kRows][kMaxWidth / 8];
    bool Get(const Plane& plane, int x, int y) const;

    int width_ = 0;
    Plane red_ = {};
    Plane green_ = {};
};

} // namespace engine
