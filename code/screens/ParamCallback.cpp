// The generic parameter binding.
#include "screens/ParamCallback.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "dsp/SmoothedParam.h"
#include "dsp/Synth.h"
#include "ui/View.h"

namespace {

struct ParamBinding {
    const View* view = nullptr;
    Synth* synth = nullptr;
    SmoothedParam* param = nullptr;
    SmoothedParam* follower = nullptr; // "amp:feed" behind "amp:drive"
};

// Filled on the main thread while the pages are built; read from any thread. An entry is
// complete before the count that publishes it.
constexpr int kMaxBindings = 64;
ParamBinding bindings[kMaxBindings];
std::atomic<int> bindingCount{0};

const ParamBinding* findBinding(const View* view)
{
    const int n = bindingCount.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (bindings[i].view == view)
            return &bindings[i];
    return nullptr;
}

ParamBinding resolve(const View* view, Synth* synth)
{
    ParamBinding b;
    b.view = view;
    b.synth = synth;
    if (!synth)
        return b;
    b.param = synth->param(view->name());
    if (view->name() == "amp:drive")
        b.follower = synth->param("amp:feed");
    return b;
}

} // namespace

bool bindParamView(View* view)
{
    const ParamBinding b = resolve(view, mainSynth);
    if (!b.param)
        return false;
    int n = bindingCount.load(std::memory_order_relaxed);
    if (n > 0 && bindings[0].synth != b.synth)
        n = 0; // a new engine (tests make several): the old bindings went with the old one
    for (int i = 0; i < n; ++i) {
        if (bindings[i].view == view) {
            bindings[i] = b;
            return true;
        }
    }
    if (n >= kMaxBindings)
        return false; // more controls than the pages hold: the callback resolves by name
    bindings[n] = b;
    bindingCount.store(n + 1, std::memory_order_release);
    return true;
}

void clearParamBindings()
{
    bindingCount.store(0, std::memory_order_release);
}

SmoothedParam* boundParam(const View* view)
{
    const ParamBinding* b = findBinding(view);
    return b ? b->param : nullptr;
}

void paramCallback(View* view, const std::string&)
{
    const ParamBinding* found = findBinding(view);
    const ParamBinding b = found && found->synth == mainSynth ? *found : resolve(view, mainSynth);
    if (!b.param)
        return;
    const float raw = view->value();
    const float v = std::isnan(raw) ? 0.0f : std::clamp(raw, 0.0f, 1.0f);
    std::lock_guard<Mutex> lock(b.synth->eventMutex());
    b.param->setFromControl(v);
    if (b.follower)
        b.follower->setFromControl(v);
}
