/*
 * Declares creators for every band and element kind of a report, each returning a new object built
 * with the given owner. The base class's virtual creators take the owner directly. Its non-virtual
 * record overloads unpack TKRCreateRecord and forward to those creators, so a subclass that
 * overrides only the owner versions changes both paths. TKRDCtrlFactory overrides every creator
 * except CreateReport and re-exposes the record overloads that its overrides would otherwise hide.
 */
#pragma once

#include "platform/component.h"

#include <QObject>

namespace korvel {

class TKRBand;
class TKRChildBand;
class TKRDBImage;
class TKRDBRichText;
class TKRDBText;
class TKRExpr;
class TKRGroup;
class TKRImage;
class TKRLabel;
class TKRMemo;
class TKRRichText;
class TKRShape;
class TKRSubDetail;
class TKRSysData;
class TKorvelRep;

// What the designer knows of an element it is about to create from a
// description; only the owner travels on to the creator.
struct TKRCreateRecord
{
    // The only field a record carries. It may stay null; the record overloads pass it on unchanged
    // to the owner creators.
    Component *Owner = nullptr;
};

// Creates the report's bands and elements, one creator per kind, each
// taking the owner. The new object has no visual parent yet.
class TKRCtrlFactory : public QObject, public Component
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRCtrlFactory(Component *owner = nullptr);

    // Virtual so a subclass can substitute its own classes. The record overloads below dispatch
    // through these, so they pick up any override as well.
    virtual TKRBand *CreateBand(Component *owner);
    virtual TKRSubDetail *CreateSubDetail(Component *owner);
    virtual TKRChildBand *CreateChildBand(Component *owner);
    virtual TKRGroup *CreateGroup(Component *owner);
    // Not overridden in TKRDCtrlFactory, so both of its overloads stay visible there without a
    // using-declaration.
    virtual TKorvelRep *CreateReport(Component *owner);
    virtual TKRSysData *CreateSysData(Component *owner);
    virtual TKRLabel *CreateLabel(Component *owner);
    virtual TKRDBText *CreateDBText(Component *owner);
    virtual TKRShape *CreateShape(Component *owner);
    virtual TKRExpr *CreateExpr(Component *owner);
    virtual TKRMemo *CreateMemo(Component *owner);
    virtual TKRImage *CreateImage(Component *owner);
    virtual TKRDBImage *CreateDBImage(Component *owner);
    virtual TKRRichText *CreateRichText(Component *owner);
    virtual TKRDBRichText *CreateDBRichText(Component *owner);

    // The same from a creation record.
    TKRBand *CreateBand(const TKRCreateRecord &record) { return CreateBand(record.Owner); }
    TKRSubDetail *CreateSubDetail(const TKRCreateRecord &record) { return CreateSubDetail(record.Owner); }
    TKRChildBand *CreateChildBand(const TKRCreateRecord &record) { return CreateChildBand(record.Owner); }
    TKRGroup *CreateGroup(const TKRCreateRecord &record) { return CreateGroup(record.Owner); }
    TKorvelRep *CreateReport(const TKRCreateRecord &record) { return CreateReport(record.Owner); }
    TKRSysData *CreateSysData(const TKRCreateRecord &record) { return CreateSysData(record.Owner); }
    TKRLabel *CreateLabel(const TKRCreateRecord &record) { return CreateLabel(record.Owner); }
    TKRDBText *CreateDBText(const TKRCreateRecord &record) { return CreateDBText(record.Owner); }
    TKRShape *CreateShape(const TKRCreateRecord &record) { return CreateShape(record.Owner); }
    TKRExpr *CreateExpr(const TKRCreateRecord &record) { return CreateExpr(record.Owner); }
    TKRMemo *CreateMemo(const TKRCreateRecord &record) { return CreateMemo(record.Owner); }
    TKRImage *CreateImage(const TKRCreateRecord &record) { return CreateImage(record.Owner); }
    TKRDBImage *CreateDBImage(const TKRCreateRecord &record) { return CreateDBImage(record.Owner); }
    TKRRichText *CreateRichText(const TKRCreateRecord &record) { return CreateRichText(record.Owner); }
    TKRDBRichText *CreateDBRichText(const TKRCreateRecord &record) { return CreateDBRichText(record.Owner); }
};

// The factory of the designer: the designable classes (the report stays a
// plain TKorvelRep).
class TKRDCtrlFactory : public TKRCtrlFactory
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKRDCtrlFactory(Component *owner = nullptr);

    using TKRCtrlFactory::CreateBand;
    using TKRCtrlFactory::CreateChildBand;
    using TKRCtrlFactory::CreateDBImage;
    using TKRCtrlFactory::CreateDBRichText;
    using TKRCtrlFactory::CreateDBText;
    using TKRCtrlFactory::CreateExpr;
    using TKRCtrlFactory::CreateGroup;
    using TKRCtrlFactory::CreateImage;
    using TKRCtrlFactory::CreateLabel;
    using TKRCtrlFactory::CreateMemo;
    using TKRCtrlFactory::CreateRichText;
    using TKRCtrlFactory::CreateShape;
    using TKRCtrlFactory::CreateSubDetail;
    using TKRCtrlFactory::CreateSysData;

    // Declaring these overrides hides every base overload of the same name, including the record
    // ones. The using-declarations above bring those back, so record calls still compile and still
    // reach these overrides through the base forwarding.
    TKRBand *CreateBand(Component *owner) override;
    TKRSubDetail *CreateSubDetail(Component *owner) override;
    TKRChildBand *CreateChildBand(Component *owner) override;
    TKRGroup *CreateGroup(Component *owner) override;
    TKRSysData *CreateSysData(Component *owner) override;
    TKRLabel *CreateLabel(Component *owner) override;
    TKRDBText *CreateDBText(Component *owner) override;
    TKRShape *CreateShape(Component *owner) override;
    TKRExpr *CreateExpr(Component *owner) override;
    TKRMemo *CreateMemo(Component *owner) override;
    TKRImage *CreateImage(Component *owner) override;
    TKRDBImage *CreateDBImage(Component *owner) override;
    TKRRichText *CreateRichText(Component *owner) override;
    TKRDBRichText *CreateDBRichText(Component *owner) override;
};

} // namespace korvel
