// The installed implementations of the interfaces through which the layers
// below reach the layers above them.
#include "core/QzSceneServices.h"
#include "core/QzServiceManagers.h"

namespace {

// Set by the scene and services layers while the library loads (before
// its start-up routine), and never destroyed.
QzSceneServices* gSceneServices = nullptr;
QzServiceManagers* gServiceManagers = nullptr;

template <class Services>
Services* Install(Services*& slot, Services* services) {
    if (!services) return nullptr;
    Services* replaced = slot;
    slot = services;
    return replaced;
}

}  // namespace

QzSceneServices& QzGetSceneServices() { return *gSceneServices; }
QzSceneServices* QzInstallSceneServices(QzSceneServices* services) { return Install(gSceneServices, services); }

QzServiceManagers& QzGetServiceManagers() { return *gServiceManagers; }
QzServiceManagers* QzInstallServiceManagers(QzServiceManagers* services) { return Install(gServiceManagers, services); }
