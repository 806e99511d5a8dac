/*
 * Converts lengths between the native unit of 0.1 mm and the user's unit, and keeps the lengths of
 * one report object in native form. NativeToUnits and UnitsToNative do the arithmetic from a
 * TKRUnitScale. TKRUnitBase builds that scale from its own unit, zoom and resolution and from the
 * report font's size, and sends Value and SetValue through it, so the stored numbers never change
 * when the unit does. SwitchToPixels and RestoreUnits nest through a counter and must be called in
 * pairs. Every write ends in ValuesChanged, which subclasses override.
 */
#include "report/units.h"

#include "report/report.h"

#include <cmath>

namespace korvel {

// NativeToUnits divides millimetres by these factors, and both factors shrink as the font grows.
// At size 10 the width factor is 80/10/2.54 ≈ 3.15, so 315 native (31.5 mm) reads as 10
// characters.
double CharWidthFactor(double fontSize) { return 80.0 / fontSize / 2.54; }
double CharHeightFactor(double fontSize) { return 145.3 / fontSize / 2.54; }

namespace {
// A font without size would make every length infinite in characters.
double usableFontSize(double size)
{
    // A negative size counts by its magnitude, so -12 acts as 12. Zero and NaN both fail the test
    // and fall back to 10.
    size = std::abs(size);
    return size > 0 ? size : 10.0;
}
} // namespace

double NativeToUnits(double x, const TKRUnitScale &s, bool horizontal)
{
    switch (s.units) {
    case TKRUnit::MM: return x / 10.0;
    case TKRUnit::Inches: return x / 254.0;
    // At 96 dpi and zoom 200, 254 native (one inch) gives 254 / (254/96) * 200 / 100 = 192 pixels.
    case TKRUnit::Pixels: return x / (254.0 / s.resolution) * s.zoom / 100.0;
    case TKRUnit::Characters: {
        const double f = usableFontSize(s.fontSize);
        return x / (horizontal ? CharWidthFactor(f) : CharHeightFactor(f)) / 10.0;
    }
    case TKRUnit::Native: return x;
    }
    // Reached only for an enum value outside the cases above; the number passes through unchanged.
    return x;
}

double UnitsToNative(double v, const TKRUnitScale &s, bool horizontal)
{
    switch (s.units) {
    case TKRUnit::MM: return v * 10.0;
    case TKRUnit::Inches: return v * 254.0;
    // The inverse of the Pixels case in NativeToUnits: 192 pixels at zoom 200 and 96 dpi give 192
    // * 100 / 200 * (254/96) = 254 native. A zero zoom yields 0 rather than a division by zero.
    case TKRUnit::Pixels: return s.zoom ? v * 100.0 / s.zoom * (254.0 / s.resolution) : 0.0;
    case TKRUnit::Characters: {
        const double f = usableFontSize(s.fontSize);
        return v * 10.0 * (horizontal ? CharWidthFactor(f) : CharHeightFactor(f));
    }
    case TKRUnit::Native: return v;
    }
    return v;
}

TKRUnitBase::TKRUnitBase(int count, unsigned horizontalMask, QObject *parent)
    : QObject(parent), m_horizontal(horizontalMask)
{
    // Every length starts at 0. The count is fixed here, because SetNativeValues copies only into
    // slots that already exist.
    m_values.resize(count);
}

void TKRUnitBase::SetUnits(TKRUnit units)
{
    // While a pixel switch is active, the new unit is parked so that RestoreUnits brings it into
    // force; the temporary Pixels stays in use until then.
    if (m_pixelSwitches > 0)
        m_savedUnits = units;
    else
        m_units = units;
}

void TKRUnitBase::SwitchToPixels()
{
    // Only the outermost call saves the unit and switches. Nested calls just count, so two
    // SwitchToPixels calls need two RestoreUnits calls before the unit returns.
    if (m_pixelSwitches++ == 0) {
        m_savedUnits = m_units;
        m_units = TKRUnit::Pixels;
    }
}

void TKRUnitBase::RestoreUnits()
{
    // A RestoreUnits call with no switch pending is ignored, so the counter never goes below zero.
    if (m_pixelSwitches > 0 && --m_pixelSwitches == 0)
        m_units = m_savedUnits;
}

void TKRUnitBase::SetZoom(int zoom)
{
    // A zoom of zero or below leaves the old zoom in place.
    if (zoom > 0)
        m_zoom = zoom;
}

TCustomKorvelRep *TKRUnitBase::Report() const
{
    // A report that has been deleted reads as null here, since m_report is a QPointer.
    return static_cast<TCustomKorvelRep *>(m_report.data());
}

void TKRUnitBase::SetReport(TCustomKorvelRep *report) { m_report = report; }

TKRUnitScale TKRUnitBase::Scale() const
{
    TKRUnitScale s;
    s.units = m_units;
    s.resolution = m_resolution;
    s.zoom = m_zoom;
    // Without a report, fontSize keeps the TKRUnitScale default of 10.
    if (TCustomKorvelRep *r = Report())
        s.fontSize = r->Font()->Size();
    return s;
}

double TKRUnitBase::ToUnits(double native, bool horizontal) const
{
    return NativeToUnits(native, Scale(), horizontal);
}

double TKRUnitBase::FromUnits(double value, bool horizontal) const
{
    return UnitsToNative(value, Scale(), horizontal);
}

double TKRUnitBase::NativeToPixels(double native) const
{
    // This is the same formula as the Pixels case, applied whatever the current unit is.
    return native / (254.0 / m_resolution) * m_zoom / 100.0;
}

double TKRUnitBase::PixelsToNative(double pixels) const
{
    return m_zoom ? pixels * 100.0 / m_zoom * (254.0 / m_resolution) : 0.0;
}

double TKRUnitBase::Value(int index) const
{
    if (index < 0 || index >= m_values.size())
        return 0;
    // The direction comes from the bit at index in the mask: mask 0b0101 makes lengths 0 and 2
    // horizontal. An index out of range reads 0.
    return ToUnits(m_values[index], IsHorizontal(index));
}

void TKRUnitBase::SetValue(int index, double value)
{
    if (index < 0 || index >= m_values.size())
        return;
    // The write goes through SetNative so that the finiteness check and ValuesChanged apply here
    // too.
    SetNative(index, FromUnits(value, IsHorizontal(index)));
}

void TKRUnitBase::SetNative(int index, double native)
{
    // A NaN or infinite length is dropped silently, and no notification is sent.
    if (index < 0 || index >= m_values.size() || !std::isfinite(native))
        return;
    m_values[index] = native;
    ValuesChanged(index);
}

void TKRUnitBase::SetNativeValues(const QList<double> &values)
{
    // Only the shorter of the two lists is walked. Surplus input is ignored, lengths with no input
    // keep their value, and a non-finite entry leaves its slot unchanged. For example, [100, 50]
    // given to a four-length object changes only lengths 0 and 1.
    for (int i = 0; i < m_values.size() && i < values.size(); ++i)
        if (std::isfinite(values[i]))
            m_values[i] = values[i];
    // The notification uses -1 and is sent even when nothing was copied.
    ValuesChanged(-1);
}

QList<DefinedProperty> TKRUnitBase::definedProperties()
{
    DefinedProperty values;
    values.name = QStringLiteral("Values");
    // The lambdas capture this, so they must not run after the object is gone. write gives the
    // saved list and read takes the loaded one.
    values.write = [this] {
        QVariantList list;
        for (double v : m_values)
            list.append(v);
        return QVariant(list);
    };
    values.read = [this](const QVariant &v) {
        QList<double> list;
        for (const QVariant &item : v.toList()) {
            bool ok = false;
            const double d = item.toDouble(&ok);
            // An entry that is not a number drops the whole list, so no length changes and no
            // notification is sent.
            if (!ok)
                return; // a damaged list is skipped, as other property errors are
            list.append(d);
        }
        SetNativeValues(list);
    };
    return {values};
}

} // namespace korvel
