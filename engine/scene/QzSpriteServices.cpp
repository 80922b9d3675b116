// What the kernel asks of 2D entities, sprites, sprite texts and 3D
// sprites (see QzSceneSubsystem.h).
#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzClassTable.h"
#include "scene/QzSceneSubsystem.h"

namespace {

// Answers kernel queries about objects it holds only as plain QzObject pointers. A query tests the
// object's class before downcasting, either through the two helpers here or inline, and then
// forwards to the real object. A null object or one of another class gets a neutral answer: zeros,
// or null for a text.
Qz2dEntity* As2d(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_2DENTITY)) ? static_cast<Qz2dEntity*>(o) : nullptr;
}
QzSprite* AsSprite(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_SPRITE)) ? static_cast<QzSprite*>(o) : nullptr;
}

}  // namespace

void QzSceneSubsystem::Entity2dGetPosition(QzObject* e, int* x, int* y) {
    if (Qz2dEntity* entity = As2d(e)) {
        entity->GetPosition(x, y);
        return;
    }
    // Out-parameters may be null on this path, so a caller can ask for one coordinate alone.
    if (x) *x = 0;
    if (y) *y = 0;
}

void QzSceneSubsystem::Entity2dGetSize(QzObject* e, int* width, int* height) {
    if (Qz2dEntity* entity = As2d(e)) {
        entity->GetSize(width, height);
        return;
    }
    if (width) *width = 0;
    if (height) *height = 0;
}

int QzSceneSubsystem::Entity2dIsVisible(QzObject* e) {
    Qz2dEntity* entity = As2d(e);
    return entity ? entity->IsVisible() : 0;
}

const char* QzSceneSubsystem::SpriteTextGetText(QzObject* sprite) {
    // Null therefore means either that the object is no sprite text or that GetText itself
    // returned null.
    if (!sprite || !QzIsChildClassOf(sprite, QZCID_SPRITETEXT)) return nullptr;
    return static_cast<QzSpriteText*>(sprite)->GetText();
}

int QzSceneSubsystem::SpriteGetSlotCount(QzObject* sprite) {
    QzSprite* s = AsSprite(sprite);
    return s ? s->GetSlotCount() : 0;
}

void QzSceneSubsystem::Sprite3DGetSize(QzObject* sprite, float* width, float* height) {
    if (sprite && QzIsChildClassOf(sprite, QZCID_SPRITE3D)) {
        static_cast<QzSprite3D*>(sprite)->GetSize(width, height);
        return;
    }
    if (width) *width = 0.0f;
    if (height) *height = 0.0f;
}
