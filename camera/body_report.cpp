#include "camera/body_report.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include <gphoto2/gphoto2-result.h>

#include "examine/tiff/facts.h"
#include "base/span.h"

namespace {

// The text of the widget named `name` in `tree`, when it is a text widget
// holding one.
std::optional<std::string_view> TextNamed(CameraWidget* tree, const char* name) {
    CameraWidget* widget = nullptr;
    if (tree == nullptr || gp_widget_get_child_by_name(tree, name, &widget) != GP_OK) return std::nullopt;
    CameraWidgetType type;
    if (gp_widget_get_type(widget, &type) != GP_OK || type != GP_WIDGET_TEXT) return std::nullopt;
    const char* value = nullptr;
    if (gp_widget_get_value(widget, &value) != GP_OK || value == nullptr) return std::nullopt;
    return std::string_view(value);
}

template <std::size_t N>
void SetFromTree(char (&fact)[N], CameraWidget* tree, const char* name) {
    const std::optional<std::string_view> text = TextNamed(tree, name);
    if (!text) return;
    SetFactText(fact, Span(reinterpret_cast<const unsigned char*>(text->data()), text->size()));
}

bool AllZeros(const char* text) { return text[0] != 0 && text[std::strspn(text, "0")] == 0; }

bool IsCanon(const char* make) { return strncasecmp(make, "Canon", 5) == 0; }

// Decimal digits only, as libgphoto2 writes the value; nothing when the
// text is anything else or passes 32 bits.
std::optional<std::uint32_t> DecimalCount(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

BodyReport ReadBodyReport(CameraWidget* tree) {
    BodyReport report;
    SetFromTree(report.camera.make, tree, "manufacturer");
    SetFromTree(report.camera.model, tree, "cameramodel");
    SetFromTree(report.camera.serial, tree, "eosserialnumber");
    if (AllZeros(report.camera.serial)) report.camera.serial[0] = 0;
    SetFromTree(report.camera.serial, tree, "serialnumber");
    if (AllZeros(report.camera.serial)) report.camera.serial[0] = 0;

    CameraWidget* counter = nullptr;
    if (tree == nullptr || gp_widget_get_child_by_name(tree, "shuttercounter", &counter) != GP_OK) return report;
    if (!IsCanon(report.camera.make)) {
        report.absence = CounterAbsence::kNotTrusted;
        return report;
    }
    const std::optional<std::string_view> text = TextNamed(tree, "shuttercounter");
    const std::optional<std::uint32_t> value = text ? DecimalCount(*text) : std::nullopt;
    if (!value) {
        report.absence = CounterAbsence::kUnreadable;
        return report;
    }
    if (*value == 0) return report;
    report.counter = value;
    report.absence = CounterAbsence::kNone;
    return report;
}
