// Layout look-ups for the current screen design.
#include "gfx/Layout.h"

#include "gfx/LayoutTables.h"

#include <atomic>

namespace {
// The single Layout, published only through init's compare-exchange and never deleted in this
// file, so a pointer from instance() stays valid once returned.
std::atomic<Layout*> g_instance{nullptr};

// Bounds check shared by the three table readers: a negative or too-large id gets the empty result
// instead of reading outside the arrays.
bool validId(LayoutId id) { return id >= 0 && id < kLayoutIds; }
}  // namespace

void Layout::init(DeviceClass deviceClass)
{
    // An existing instance keeps its device class, so a later init with another class changes
    // nothing.
    if (g_instance.load() != nullptr) {
        return;
    }
    Layout* fresh = new Layout(deviceClass);
    Layout* expected = nullptr;
    // Racing callers may each build a Layout; only the first exchange installs its pointer, and
    // each loser deletes its own copy.
    if (!g_instance.compare_exchange_strong(expected, fresh)) {
        delete fresh;  // another caller won
    }
}

Layout* Layout::instance() { return g_instance.load(); }

// Every class other than 1, an unknown one included, gets the large sizes: class 2 gives 1366.
int Layout::screenWidth() const { return _deviceClass == 1 ? 1024 : 1366; }

int Layout::screenHeight() const { return _deviceClass == 1 ? 768 : 1024; }

bool layoutTableRect(DeviceClass deviceClass, LayoutId id, LayoutRect& out)
{
    // Reset first so a false return leaves zeros rather than the caller's old value.
    out = LayoutRect{};
    // Unlike screenWidth, a class other than 0 or 1 finds no entry here.
    if (!validId(id) || (deviceClass != 0 && deviceClass != 1)) return false;
    const LayoutRectEntry& e = deviceClass == 0 ? kLayoutRectsLarge[id] : kLayoutRectsSmall[id];
    // A row written {} has present false: the small table's id 7 returns false.
    if (!e.present) return false;
    out = LayoutRect{e.x, e.y, e.width, e.height};
    return true;
}

bool layoutTablePoint(DeviceClass deviceClass, LayoutId id, Point& out)
{
    out = Point{};
    if (!validId(id) || (deviceClass != 0 && deviceClass != 1)) return false;
    const LayoutPointEntry& e = deviceClass == 0 ? kLayoutPointsLarge[id] : kLayoutPointsSmall[id];
    if (!e.present) return false;
    out = Point{e.x, e.y};
    return true;
}

bool layoutTablePath(DeviceClass deviceClass, LayoutId id, std::string& out)
{
    out.clear();
    if (!validId(id) || (deviceClass != 0 && deviceClass != 1)) return false;
    const char* p = deviceClass == 0 ? kLayoutPathsLarge[id] : kLayoutPathsSmall[id];
    if (p == nullptr) return false;
    out = p;
    return true;
}

LayoutRect Layout::rect(LayoutId id) const
{
    LayoutRect r;
    // The found flag is dropped, so a missing row and a row listed with zeros give the same
    // all-zero rectangle.
    layoutTableRect(_deviceClass, id, r);
    return r;
}

Point Layout::rectOrigin(LayoutId id) const
{
    const LayoutRect r = rect(id);
    return Point{r.x, r.y};
}

float Layout::rectX(LayoutId id) const { return rect(id).x; }
float Layout::rectY(LayoutId id) const { return rect(id).y; }
float Layout::rectWidth(LayoutId id) const { return rect(id).width; }
float Layout::rectHeight(LayoutId id) const { return rect(id).height; }

Point Layout::point(LayoutId id) const
{
    Point p;
    layoutTablePoint(_deviceClass, id, p);
    return p;
}

float Layout::pointX(LayoutId id) const { return point(id).x; }
float Layout::pointY(LayoutId id) const { return point(id).y; }

std::string Layout::imagePath(LayoutId id) const
{
    std::string p;
    layoutTablePath(_deviceClass, id, p);
    return p;
}

Point Layout::currentPadScale() { return instance() ? instance()->padScale() : Point{1.0f, 1.0f}; }

Point Layout::padScale() const
{
    // The XY pad's size on the large screen over the small one: 836 / 628 and 514 / 361.
    if (_deviceClass == 0) return Point{1.3312101f, 1.4238228f};
    if (_deviceClass == 1) return Point{1.0f, 1.0f};
    // An unknown class gets a zero scale, unlike currentPadScale's 1:1 before init.
    return Point{0.0f, 0.0f};
}

LayoutRect layoutRect(LayoutId id)
{
    const Layout* layout = Layout::instance();
    return layout ? layout->rect(id) : LayoutRect{};
}

Point layoutPoint(LayoutId id)
{
    const Layout* layout = Layout::instance();
    return layout ? layout->point(id) : Point{};
}

std::string layoutImage(LayoutId id)
{
    const Layout* layout = Layout::instance();
    return layout ? layout->imagePath(id) : std::string();
}
