// SetupEditor: the base of every object setup editor. A setup edits one
// engine object (the edited object) and may show a second one (the viewed
// object: the target of a target camera or light, the current point of a
// curve). Both are held by id and looked up at every use, so a deleted object
// simply stops answering. The base turns the notification center's news
// (opened, renamed, moved, turned, scaled, stale) into updates of all its
// views and switches all its views to a page.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKString.h"

class QzObject;
class SetupView;

// The setup editors' GUIDs share their first word.
constexpr std::uint32_t kSetupGuidFirst = 0x023E7DEE;
constexpr QzGUID kSetupEditorGuid{kSetupGuidFirst, 0x46053BF6};

// Engine class ids the setups ask for.
enum : QZ_CLASSID {
    kSetupClassBeObject = 19,
    kSetupClass3dEntity = 33,
    kSetupClassCamera = 34,
    kSetupClassTargetCamera = 35,
    kSetupClassCurvePoint = 36,
    kSetupClassLight = 38,
    kSetupClassTargetLight = 39,
    kSetupClassCharacter = 40,
    kSetupClass3dObject = 41,
    kSetupClassBodyPart = 42,
    kSetupClassCurve = 43,
    kSetupClassGrid = 50,
};

class SetupEditor : public CUIKEditor {
public:
    // Each concrete setup passes its own GUID, the key of its data in
    // compositions.
    SetupEditor(CUIKEntitySet* edited = nullptr, CUIKWindow* frame = nullptr, QzGUID guid = kSetupEditorGuid);
    // The receiver base takes the editor out of every observer list.
    ~SetupEditor() override;

    int ReceiveNotification(CUIKNotification* notification) override { return HandleNotification(notification); }
    // Always 0. Derived editors call it first.
    virtual int HandleNotification(CUIKNotification* notification);

    void SetEditedObject(QzObject* object);
    void SetViewedObject(QzObject* object);
    QZ_ID GetEditedObjectId() const { return edited_; }
    QZ_ID GetViewedObjectId() const { return viewed_; }
    // 1 and the object when it exists and is or derives from the class;
    // else 0 (and a null object when `out` is given).
    int GetEditedObject(QzObject** out, QZ_CLASSID classId);
    int GetViewedObject(QzObject** out, QZ_CLASSID classId);
    // The caption of the viewed object's position line: name + " Position".
    void SetViewedObjectTitle(const char* name);
    const CUIKString& GetViewedObjectTitle() const { return viewedTitle_; }
    // Every view shows the page (0, 4 or 6; other pages: nothing).
    void ActivateSubSetup(int page);

    // The views in list order (null entries included).
    int GetSetupViewCount() { return GetViews()->GetCount(); }
    SetupView* GetSetupView(int index);

protected:
    // Observes the ids, in order.
    void Observe(std::initializer_list<std::uint32_t> ids);

private:
    // Whether the notification is about the edited or the viewed object.
    bool Concerns(CUIKNotification* notification, QzObject* object, QzObject* viewed) const;
    void ShowPlacement(QzObject* object, QzObject* viewed, QzObject* moved);
    void ShowOrientation(QzObject* object);

    QZ_ID edited_ = 0;
    QZ_ID viewed_ = 0;
    CUIKString viewedTitle_;
};

// A setup editor's notification data as an object pointer, or null.
QzObject* NotificationObject(CUIKNotification* notification);
// `ObjectChanged` and `ObjectDeleting` carry an object id in their data.
QZ_ID NotificationId(CUIKNotification* notification);
