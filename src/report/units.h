#pragma once

#include "platform/component.h"
#include "report/reportenums.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace korvel {

class TCustomKorvelRep;

// Character cells per 0.1 mm depend on the report font's size s (points).
double CharWidthFactor(double fontSize);
double CharHeightFactor(double fontSize);

// The parameters of one conversion between 0.1 mm and a unit.
struct TKRUnitScale
{
    TKRUnit units = TKRUnit::MM;
    double resolution = 96;  // pixels per inch
    int zoom = 100;          // percent
    double fontSize = 10;    // points, for Characters
};

// From 0.1 mm to the unit and back; horizontal for widths and left
// positions, vertical for heights, lengths and top positions.
double NativeToUnits(double native, const TKRUnitScale &scale, bool horizontal);
double UnitsToNative(double value, const TKRUnitScale &scale, bool horizontal);

// Base of every object that holds lengths (page, band size, element size).
// The lengths are kept in 0.1 mm and converted on every access, so the unit
// can change without loss. Files carry the numbers as the defined property
// "Values", the lengths in 0.1 mm in the class's fixed order.
class TKRUnitBase : public QObject, public Persistent
{
    Q_OBJECT
public:
    // count: number of lengths; horizontalMask: bit i set when length i
    // converts horizontally.
    TKRUnitBase(int count, unsigned horizontalMask, QObject *parent = nullptr);

    TKRUnit Units() const { return m_units; }
    void SetUnits(TKRUnit units);
    // Temporarily reads and writes in Pixels; RestoreUnits undoes it.
    void SwitchToPixels();
    void RestoreUnits();

    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);
    double Resolution() const { return m_resolution; }
    void SetResolution(double resolution) { m_resolution = resolution; }

    TCustomKorvelRep *Report() const;
    void SetReport(TCustomKorvelRep *report);

    int Count() const { return int(m_values.size()); }
    // In the current unit.
    double Value(int index) const;
    void SetValue(int index, double value);
    // In 0.1 mm.
    double Native(int index) const { return m_values.value(index); }
    void SetNative(int index, double native);
    QList<double> NativeValues() const { return m_values; }
    // Replaces all lengths at once (file reading) and tells the holder.
    void SetNativeValues(const QList<double> &values);

    // Conversions with this object's unit, zoom and report font.
    double ToUnits(double native, bool horizontal) const;
    double FromUnits(double value, bool horizontal) const;
    // 0.1 mm to screen pixels at this object's zoom, and back.
    double NativeToPixels(double native) const;
    double PixelsToNative(double pixels) const;
    TKRUnitScale Scale() const;

    QList<DefinedProperty> definedProperties() override;

protected:
    bool IsHorizontal(int index) const { return (m_horizontal >> index) & 1u; }
    // A length changed (index), or all of them (-1).
    virtual void ValuesChanged(int index) {}

private:
    QList<double> m_values;
    unsigned m_horizontal;
    TKRUnit m_units = TKRUnit::MM;
    TKRUnit m_savedUnits = TKRUnit::MM;
    int m_pixelSwitches = 0;
    int m_zoom = 100;
    double m_resolution = 96;
    QPointer<QObject> m_report;
};

} // namespace korvel
