// A stand-in for one of the interfaces through which the layers below reach
// the layers above them (QzSceneServices, QzServiceManagers), installed for
// the lifetime of this object; the implementation it replaced is put back
// when it goes. Test programs derive their stand-in from the layer's own
// implementation and answer only the calls they observe.
#pragma once

#include "core/QzSceneServices.h"
#include "core/QzServiceManagers.h"

template <class Services, Services* (*Install)(Services*)>
class QzStandIn {
public:
    explicit QzStandIn(Services& standIn) : replaced_(Install(&standIn)) {}
    ~QzStandIn() { Install(replaced_); }
    QzStandIn(const QzStandIn&) = delete;
    QzStandIn& operator=(const QzStandIn&) = delete;

private:
    Services* replaced_;
};

using QzSceneStandIn = QzStandIn<QzSceneServices, &QzInstallSceneServices>;
using QzServiceManagersStandIn = QzStandIn<QzServiceManagers, &QzInstallServiceManagers>;
