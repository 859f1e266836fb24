/*
 * Implements a GStreamer bin that corrects video colours by passing frames through videoconvert,
 * videobalance and gamma, in that order. Its five controls can be set as GObject properties, as
 * GstColorBalance channels or through IMixerPinConfig2, and these routes meet in SetValue, which
 * clamps, stores, pushes converted levels to the children and then notifies. One index runs
 * through the enum, Controls, Values and Channels, and property ids are that index plus one. The
 * type has to be registered with RegisterColorMixer before the element can be made by its factory
 * name.
 */
#include "engine/QmColorMixer.h"

#include "engine/QmGstPtr.h"

#include <gst/video/colorbalance.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

struct TControl {
    const char* Property;
    const char* Label;
    int Min;
    int Max;
    int Default;
    int Flag;
};

// Reordering these means reordering Controls and both fields arrays in TQmMixerPinConfig as well.
enum { ctBrightness, ctContrast, ctHue, ctSaturation, ctGamma, ctCount };

constexpr std::array<TControl, ctCount> Controls { {
    { "brightness", "BRIGHTNESS", 0, 10000, 750, DDCOLOR_BRIGHTNESS },
    { "contrast", "CONTRAST", 0, 20000, 10000, DDCOLOR_CONTRAST },
    { "hue", "HUE", -180, 180, 0, DDCOLOR_HUE },
    { "saturation", "SATURATION", 0, 20000, 10000, DDCOLOR_SATURATION },
    { "gamma", "GAMMA", 1, 500, 1, DDCOLOR_GAMMA },
} };

int Clamp(int control, int value)
{
    return std::clamp(value, Controls[control].Min, Controls[control].Max);
}

} // namespace

TQmColorLevels ColorLevelsOf(int brightness, int contrast, int hue, int saturation, int gamma)
{
    const TControl& b = Controls[ctBrightness];
    brightness = Clamp(ctBrightness, brightness);
    // Brightness is scaled separately on each side of its default, so that 750 gives 0.0 while the
    // ends give -1.0 and 1.0: 375 is -375 / 750 = -0.5, and 5375 is 4625 / 9250 = 0.5. The double
    // span keeps the division from truncating.
    const double span = brightness < b.Default ? b.Default - b.Min : b.Max - b.Default;
    // The other controls are linear: contrast 20000 gives 2.0, hue 90 gives 0.5, and gamma
    // stretches 1..500 over 1.0..10.0, so 250 gives 1 + 249 * 9 / 499, about 5.49.
    return {
        (brightness - b.Default) / span,
        Clamp(ctContrast, contrast) / 10000.0,
        Clamp(ctHue, hue) / 180.0,
        Clamp(ctSaturation, saturation) / 10000.0,
        1.0 + (Clamp(ctGamma, gamma) - 1) * 9.0 / 499.0,
    };
}

// The element, in GObject's terms.
struct QmColorMixer {
    // Must stay the first member, since GObject treats a pointer to the instance as a pointer to
    // its parent.
    GstBin Parent;
    GstElement* Balance; // children, owned by the bin
    GstElement* Gamma;
    GList* Channels; // GstColorBalanceChannel, owned
    int Values[ctCount]; // under the object lock
};

struct QmColorMixerClass {
    GstBinClass ParentClass;
};

static void qm_color_mixer_balance_init(GstColorBalanceInterface* iface);

G_DEFINE_TYPE_WITH_CODE(QmColorMixer, qm_color_mixer, GST_TYPE_BIN,
    G_IMPLEMENT_INTERFACE(GST_TYPE_COLOR_BALANCE, qm_color_mixer_balance_init))

namespace {

QmColorMixer* Mixer(gpointer object)
{
    return G_TYPE_CHECK_INSTANCE_CAST(object, qm_color_mixer_get_type(), QmColorMixer);
}

GstStaticPadTemplate SinkTemplate
    = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));
GstStaticPadTemplate SrcTemplate
    = GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));

int GetValue(QmColorMixer* mixer, int control)
{
    GST_OBJECT_LOCK(mixer);
    const int value = mixer->Values[control];
    GST_OBJECT_UNLOCK(mixer);
    return value;
}

void ApplyLevels(QmColorMixer* mixer)
{
    GST_OBJECT_LOCK(mixer);
    const TQmColorLevels levels
        = ColorLevelsOf(mixer->Values[ctBrightness], mixer->Values[ctContrast],
            mixer->Values[ctHue], mixer->Values[ctSaturation], mixer->Values[ctGamma]);
    // Released before the children are touched: setting a property can run notify handlers, and
    // one that read a value back would block on this non-recursive lock.
    GST_OBJECT_UNLOCK(mixer);
    // Null together with Gamma when plugins were missing; values are then stored but act on
    // nothing.
    if (!mixer->Balance)
        return;
    g_object_set(mixer->Balance, "brightness", levels.Brightness, "contrast", levels.Contrast,
        "hue", levels.Hue, "saturation", levels.Saturation, nullptr);
    g_object_set(mixer->Gamma, "gamma", levels.Gamma, nullptr);
}

void SetValue(QmColorMixer* mixer, int control, int value)
{
    value = Clamp(control, value);
    GST_OBJECT_LOCK(mixer);
    // Compared after clamping, so a request that lands on the stored value does nothing: hue 200
    // becomes 180, and if 180 is already set neither the children nor the listeners hear of it.
    const bool changed = mixer->Values[control] != value;
    mixer->Values[control] = value;
    GST_OBJECT_UNLOCK(mixer);
    if (!changed)
        return;
    ApplyLevels(mixer);
    g_object_notify(G_OBJECT(mixer), Controls[control].Property);
    auto* channel = static_cast<GstColorBalanceChannel*>(g_list_nth_data(mixer->Channels, control));
    gst_color_balance_value_changed(GST_COLOR_BALANCE(mixer), channel, value);
}

// Matches by pointer, so only channel objects from this mixer's own list are found; another gives
// -1, which the callers turn into no change or a value of 0.
int ControlOfChannel(QmColorMixer* mixer, GstColorBalanceChannel* channel)
{
    return g_list_index(mixer->Channels, channel);
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    // GObject reserves property id 0, so ids 1 to 5 stand for controls 0 to 4.
    if (id < 1 || id > ctCount) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    SetValue(Mixer(object), static_cast<int>(id) - 1, g_value_get_int(value));
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    if (id < 1 || id > ctCount) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    g_value_set_int(value, GetValue(Mixer(object), static_cast<int>(id) - 1));
}

void Finalize(GObject* object)
{
    g_list_free_full(Mixer(object)->Channels, g_object_unref);
    // The parent's finalize must come last, because it ends the life of the instance.
    G_OBJECT_CLASS(qm_color_mixer_parent_class)->finalize(object);
}

const GList* ListChannels(GstColorBalance* balance) { return Mixer(balance)->Channels; }

void SetChannelValue(GstColorBalance* balance, GstColorBalanceChannel* channel, gint value)
{
    QmColorMixer* mixer = Mixer(balance);
    if (const int control = ControlOfChannel(mixer, channel); control >= 0)
        SetValue(mixer, control, value);
}

gint GetChannelValue(GstColorBalance* balance, GstColorBalanceChannel* channel)
{
    QmColorMixer* mixer = Mixer(balance);
    const int control = ControlOfChannel(mixer, channel);
    return control >= 0 ? GetValue(mixer, control) : 0;
}

GstColorBalanceType GetBalanceType(GstColorBalance*) { return GST_COLOR_BALANCE_SOFTWARE; }

// The mixer's colour controls; IMixerPinConfig2 of an element that is a QmColorMixer.
class TQmMixerPinConfig final : public IMixerPinConfig2 {
public:
    explicit TQmMixerPinConfig(TQmFilter mixer)
        : FMixer(std::move(mixer))
    {
    }

    bool GetOverlaySurfaceColorControls(TDDColorControl& control) const override
    {
        QmColorMixer* mixer = Mixer(FMixer.Element());
        int* fields[ctCount] = { &control.lBrightness, &control.lContrast, &control.lHue,
            &control.lSaturation, &control.lGamma };
        for (int i = 0; i < ctCount; ++i) {
            if (control.dwFlags & Controls[i].Flag)
                *fields[i] = GetValue(mixer, i);
        }
        // There is no switch for colour: reading reports it as on, and
        // SetOverlaySurfaceColorControls ignores this flag.
        if (control.dwFlags & DDCOLOR_COLORENABLE)
            control.lColorEnable = 1;
        return true;
    }

    bool SetOverlaySurfaceColorControls(const TDDColorControl& control) override
    {
        QmColorMixer* mixer = Mixer(FMixer.Element());
        const int fields[ctCount] = { control.lBrightness, control.lContrast, control.lHue,
            control.lSaturation, control.lGamma };
        for (int i = 0; i < ctCount; ++i) {
            // Each changed control is applied on its own, so one call that changes three of them
            // updates the children three times.
            if (control.dwFlags & Controls[i].Flag)
                SetValue(mixer, i, fields[i]);
        }
        return true;
    }

private:
    TQmFilter FMixer;
};

} // namespace

static void qm_color_mixer_class_init(QmColorMixerClass* klass)
{
    auto* objectClass = G_OBJECT_CLASS(klass);
    objectClass->set_property = SetProperty;
    objectClass->get_property = GetProperty;
    objectClass->finalize = Finalize;
    for (int i = 0; i < ctCount; ++i) {
        const TControl& c = Controls[i];
        g_object_class_install_property(objectClass, static_cast<guint>(i + 1),
            g_param_spec_int(c.Property, c.Label, c.Label, c.Min, c.Max, c.Default,
                static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    }
    auto* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(elementClass, &SinkTemplate);
    gst_element_class_add_static_pad_template(elementClass, &SrcTemplate);
    gst_element_class_set_static_metadata(elementClass, "Qm Color Mixer", "Filter/Effect/Video",
        "Brightness, contrast, hue, saturation and gamma in the overlay mixer's units", "QmPlayer");
}

static void qm_color_mixer_balance_init(GstColorBalanceInterface* iface)
{
    iface->list_channels = ListChannels;
    iface->set_value = SetChannelValue;
    iface->get_value = GetChannelValue;
    iface->get_balance_type = GetBalanceType;
}

static void qm_color_mixer_init(QmColorMixer* mixer)
{
    GstBin* bin = GST_BIN(mixer);
    // The converter only works when the upstream format suits neither videobalance nor gamma;
    // otherwise it passes buffers through, as both do at their neutral settings.
    GstElement* convert = gst_element_factory_make("videoconvert", "convert");
    mixer->Balance = gst_element_factory_make("videobalance", "balance");
    mixer->Gamma = gst_element_factory_make("gamma", "gamma");
    mixer->Channels = nullptr;
    for (int i = 0; i < ctCount; ++i) {
        // The defaults convert to 0.0, 1.0, 0.0, 1.0 and 1.0, the children's own neutral settings,
        // so ApplyLevels need not run here.
        mixer->Values[i] = Controls[i].Default;
        auto* channel
            = GST_COLOR_BALANCE_CHANNEL(g_object_new(GST_TYPE_COLOR_BALANCE_CHANNEL, nullptr));
        channel->label = g_strdup(Controls[i].Label);
        channel->min_value = Controls[i].Min;
        channel->max_value = Controls[i].Max;
        mixer->Channels = g_list_append(mixer->Channels, channel);
    }
    if (!convert || !mixer->Balance || !mixer->Gamma) {
        // Plugins missing: the mixer has no pads, so nothing can be linked to it.
        for (GstElement* element : { convert, mixer->Balance, mixer->Gamma })
            TakeRef(element);
        // Cleared as a pair, because ApplyLevels tests only Balance before using both.
        mixer->Balance = mixer->Gamma = nullptr;
        return;
    }
    // Adding comes before linking, since elements can only be linked within a common bin, and it
    // gives the bin ownership of them.
    gst_bin_add_many(bin, convert, mixer->Balance, mixer->Gamma, nullptr);
    gst_element_link_many(convert, mixer->Balance, mixer->Gamma, nullptr);
    const std::pair<GstElement*, GstStaticPadTemplate*> ends[]
        = { { convert, &SinkTemplate }, { mixer->Gamma, &SrcTemplate } };
    // The bin's outer pads are ghosts of the converter's sink and gamma's src; the template name
    // serves both to find the inner pad and to name the outer one.
    for (const auto& [element, templ] : ends) {
        TQmGstPtr<GstPad> target(gst_element_get_static_pad(element, templ->name_template));
        TQmGstPtr<GstPadTemplate> padTemplate(gst_static_pad_template_get(templ));
        gst_element_add_pad(GST_ELEMENT(mixer),
            gst_ghost_pad_new_from_template(templ->name_template, target.get(), padTemplate.get()));
    }
}

bool RegisterColorMixer()
{
    // GST_RANK_NONE keeps automatic element selection from picking the mixer; it has to be asked
    // for by name.
    return gst_element_register(
        nullptr, ColorMixerFactoryName, GST_RANK_NONE, qm_color_mixer_get_type());
}

TQmIID ColorMixerIID() { return qm_color_mixer_get_type(); }

std::shared_ptr<IMixerPinConfig2> MixerPinConfigOf(const TQmFilter& mixer)
{
    // This check is what makes the casts in TQmMixerPinConfig valid; another kind of element gives
    // nullptr.
    if (!mixer.Implements(ColorMixerIID()))
        return nullptr;
    return std::make_shared<TQmMixerPinConfig>(mixer);
}
