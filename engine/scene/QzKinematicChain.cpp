// The kinematic chain: effectors, chain walks, the state chunk and the
// Jacobian pseudo-inverse IK solver with joint limits.
#include "Qz2/QzKinematicChain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "scene/QzIkSolverHook.h"
#include "sys/debugout.h"

// One body part of the chain being solved.
struct QzIkElement {
    // Filled from the body part for each solve; SolveStep reads its active, limited, minimum and
    // maximum entries per axis.
    QzIkJoint joint{};
    Qz3dEntity* part = nullptr;
    // Local matrix to go back to. SolveStep rewrites it on every pass for all elements but the
    // last, so it normally holds the pose just before the latest step.
    WyMatrix saved;
    // Set when no axis is active or when an active axis sits at a limit. It steers only the choice
    // of movable joints and the reach estimate; SolveStep does not read it, so a blocked joint can
    // still turn.
    std::int32_t blocked = 0;
    // Tells a joint blocked by its limits from one with no active axis: the former can still turn
    // back into its range, so findMovable accepts it as a second choice.
    std::int32_t atLimit = 0;
};

namespace {

constexpr float kPi = 3.14159265358979323846f;
// In radians, like the Euler angles it is compared with.
constexpr float kLimitMargin = 0.05f;
// Distance to the target, in world units, at which the solve counts as done.
constexpr float kConverged = 0.05f;
constexpr int kMaxIterations = 30;
constexpr int kSvdIterations = 30;
constexpr double kSingularFloor = 0.00001;

// One watcher for the whole process, shared by all chains; null means none is called.
qzik::SolveWatcher gWatcher = nullptr;
void* gWatcherData = nullptr;

// Accepts null, so the result of an id lookup can be passed straight in. The class test has to
// come before the static_cast, which checks nothing itself.
QzBodyPart* AsBodyPartOrDerived(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_BODYPART)) ? static_cast<QzBodyPart*>(o) : nullptr;
}

QzCharacter* AsCharacterOrDerived(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_CHARACTER)) ? static_cast<QzCharacter*>(o) : nullptr;
}

// Brings an angle into -pi..pi so that it can be compared with joint limits: 3.5 becomes 3.5 -
// 6.2832 = -2.7832.
float WrapAngle(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

// Reads the angles from the local matrix, hence relative to the parent, and wraps them. Turning a
// parent therefore leaves the angles of its children unchanged.
void EulerOf(Qz3dEntity* e, float angles[3]) {
    WyMatrix local;
    e->GetLocalMatrix(local);
    Wy3DMatrixToEulerAngles(&local, &angles[0], &angles[1], &angles[2]);
    for (int k = 0; k < 3; ++k) angles[k] = WrapAngle(angles[k]);
}

WyVector WorldPosition(Qz3dEntity* e) {
    WyVector p;
    e->GetPosition(&p, nullptr);
    return p;
}

// |a| sqrt(1 + (b/a)^2) without overflow.
double Hypot(double a, double b) {
    // Dividing the smaller by the larger keeps the squared ratio at or below 1. For 3 and 4 the
    // result is 4 * sqrt(1 + 0.5625) = 5.
    const double absa = std::fabs(a), absb = std::fabs(b);
    if (absa > absb) return absa * std::sqrt(1.0 + (absb / absa) * (absb / absa));
    // Both values are zero here when absb is zero, and the early 0.0 avoids 0/0.
    return absb == 0.0 ? 0.0 : absb * std::sqrt(1.0 + (absa / absb) * (absa / absb));
}

// Magnitude of a with the sign of b; a zero b counts as positive.
double Sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Golub-Reinsch singular value decomposition of the m x n matrix a (m >= n,
// row-major): a becomes U (m x n), w the n singular values, v the n x n V,
// with a = U diag(w) V^T. A value whose QR iteration does not converge
// stops the decomposition with what was computed.
void Svd(std::vector<double>& a, int m, int n, std::vector<double>& w, std::vector<double>& v) {
    auto A = [&](int r, int c) -> double& { return a[static_cast<std::size_t>(r) * n + c]; };
    auto V = [&](int r, int c) -> double& { return v[static_cast<std::size_t>(r) * n + c]; };
    // Holds the superdiagonal of the bidiagonal form, while w holds its diagonal. rv1[i] couples
    // columns i - 1 and i.
    std::vector<double> rv1(static_cast<std::size_t>(n), 0.0);
    double g = 0.0, scale = 0.0, anorm = 0.0;
    int l = 0;
    // Householder reduction to bidiagonal form.
    for (int i = 0; i < n; ++i) {
        l = i + 1;
        // Stores the row result of the previous pass. On the first pass both factors are zero, so
        // rv1[0] is exactly 0, which the split search further down depends on.
        rv1[i] = scale * g;
        g = 0.0;
        double s = 0.0;
        scale = 0.0;
        if (i < m) {
            // Scaling by the column's absolute sum keeps the squares below from overflowing or
            // underflowing; a zero sum means there is nothing to eliminate.
            for (int k = i; k < m; ++k) scale += std::fabs(A(k, i));
            if (scale != 0.0) {
                for (int k = i; k < m; ++k) {
                    A(k, i) /= scale;
                    s += A(k, i) * A(k, i);
                }
                const double f = A(i, i);
                // Giving g the sign opposite to f makes f - g an addition of magnitudes, so no
                // digits cancel. A column (3, 4) has scale 7 and g = -5/7, so w becomes -5;
                // negative values are turned positive at the end.
                g = -Sign(std::sqrt(s), f);
                const double h = f * g - s;
                A(i, i) = f - g;
                for (int j = l; j < n; ++j) {
                    double sum = 0.0;
                    for (int k = i; k < m; ++k) sum += A(k, i) * A(k, j);
                    const double ff = sum / h;
                    for (int k = i; k < m; ++k) A(k, j) += ff * A(k, i);
                }
                for (int k = i; k < m; ++k) A(k, i) *= scale;
            }
        }
        w[i] = scale * g;
        g = 0.0;
        s = 0.0;
        scale = 0.0;
        // Does for row i, right of the diagonal, what the block above did for the column. The last
        // row has no entries there and is skipped.
        if (i < m && i != n - 1) {
            for (int k = l; k < n; ++k) scale += std::fabs(A(i, k));
            if (scale != 0.0) {
                for (int k = l; k < n; ++k) {
                    A(i, k) /= scale;
                    s += A(i, k) * A(i, k);
                }
                const double f = A(i, l);
                g = -Sign(std::sqrt(s), f);
                const double h = f * g - s;
                A(i, l) = f - g;
                for (int k = l; k < n; ++k) rv1[k] = A(i, k) / h;
                for (int j = l; j < m; ++j) {
                    double sum = 0.0;
                    for (int k = l; k < n; ++k) sum += A(j, k) * A(i, k);
                    for (int k = l; k < n; ++k) A(j, k) += sum * rv1[k];
                }
                for (int k = l; k < n; ++k) A(i, k) *= scale;
            }
        }
        // Largest sum of a diagonal and its superdiagonal entry; it is the yardstick for what
        // counts as negligible in the QR phase.
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    // Right-hand transformations.
    for (int i = n - 1; i >= 0; --i) {
        // The loop runs backwards because each reflection is applied to the part of V already
        // built. g and l come from the previous pass, so the first pass only sets the corner to 1.
        if (i < n - 1) {
            if (g != 0.0) {
                // Two divisions in place of one by the product A(i, l) * g, which could underflow.
                for (int j = l; j < n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
                for (int j = l; j < n; ++j) {
                    double s = 0.0;
                    for (int k = l; k < n; ++k) s += A(i, k) * V(k, j);
                    for (int k = l; k < n; ++k) V(k, j) += s * V(k, i);
                }
            }
            for (int j = l; j < n; ++j) V(i, j) = V(j, i) = 0.0;
        }
        V(i, i) = 1.0;
        g = rv1[i];
        l = i;
    }
    // Left-hand transformations.
    for (int i = std::min(m, n) - 1; i >= 0; --i) {
        l = i + 1;
        g = w[i];
        for (int j = l; j < n; ++j) A(i, j) = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; ++j) {
                double s = 0.0;
                for (int k = l; k < m; ++k) s += A(k, i) * A(k, j);
                const double f = (s / A(i, i)) * g;
                for (int k = i; k < m; ++k) A(k, j) += f * A(k, i);
            }
            for (int j = i; j < m; ++j) A(j, i) *= g;
        } else {
            for (int j = i; j < m; ++j) A(j, i) = 0.0;
        }
        A(i, i) += 1.0;
    }
    // Diagonalisation of the bidiagonal form by QR iterations.
    for (int k = n - 1; k >= 0; --k) {
        for (int its = 1; its <= kSvdIterations; ++its) {
            bool flag = true;
            int nm = 0;
            // Looks upward for a split point. Adding anorm and comparing tests whether an entry is
            // lost in double rounding. Since rv1[0] is 0, the search stops at l = 0 at the latest,
            // before w[nm] would be read with nm = -1.
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                if (std::fabs(rv1[l]) + anorm == anorm) {
                    flag = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm) break;
            }
            // The search stopped on a negligible w[nm], not on a zero coupling, so rv1[l] is first
            // rotated away, with the same rotations applied to the columns of U.
            if (flag) {
                double c = 0.0, s = 1.0;
                for (int i = l; i <= k; ++i) {
                    const double f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm) break;
                    g = w[i];
                    double h = Hypot(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 0; j < m; ++j) {
                        const double y = A(j, nm), z = A(j, i);
                        A(j, nm) = y * c + z * s;
                        A(j, i) = z * c - y * s;
                    }
                }
            }
            double z = w[k];
            if (l == k) {
                // Singular values are kept non-negative; flipping the matching column of V leaves
                // the product unchanged.
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 0; j < n; ++j) V(j, k) = -V(j, k);
                }
                break;
            }
            // Tested after the convergence check and before the sweep, so a value gets at most 29
            // QR sweeps.
            if (its == kSvdIterations) {
                OutputDebugString("No convergence in IK");
                return;
            }
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            double h = rv1[k];
            // Computes the shift from the bottom 2 x 2 block, which speeds up the decay of the
            // last coupling.
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = Hypot(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + Sign(g, f))) - h)) / x;
            double c = 1.0, s = 1.0;
            // One implicit QR sweep: each pass makes one rotation for V and one for U, pushing the
            // unwanted entry down a step until it leaves at k.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Hypot(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 0; jj < n; ++jj) {
                    x = V(jj, j);
                    z = V(jj, i);
                    V(jj, j) = x * c + z * s;
                    V(jj, i) = z * c - x * s;
                }
                z = Hypot(f, h);
                w[j] = z;
                // With z at zero any rotation will do, so the previous c and s are kept and the
                // division is avoided.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 0; jj < m; ++jj) {
                    y = A(jj, j);
                    z = A(jj, i);
                    A(jj, j) = y * c + z * s;
                    A(jj, i) = z * c - y * s;
                }
            }
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
}

QzObject* NewChain() { return CreateQzKinematicChain(nullptr); }
struct ChainFactory {
    // Runs during static initialisation, so the chain class can be created by its id without an
    // explicit setup call.
    ChainFactory() { QzRegisterObjectFactory(QZCID_KINEMATICCHAIN, &NewChain); }
} chainFactory;

}  // namespace

namespace qzik {
// Replaces the earlier watcher and its data together; passing null switches watching off.
void SetSolveWatcher(SolveWatcher watcher, void* data) {
    gWatcher = watcher;
    gWatcherData = data;
}
}  // namespace qzik

// Gives null when memory runs out instead of throwing, so callers must test the result.
QzKinematicChain* CreateQzKinematicChain(const char* name) { return new (std::nothrow) QzKinematicChain(name); }

QzKinematicChain::QzKinematicChain(const char* name) : QzObject(name) {}

QzKinematicChain::~QzKinematicChain() { FreeElements(); }

// Resets pointer and count together, so it can be called again at any time. Elements outlive a
// solve, but their part pointers are not cleared by Notify; they are meant for use only after
// IKSetEffectorPos has refilled them.
void QzKinematicChain::FreeElements() {
    delete[] elements_;
    elements_ = nullptr;
    elementCount_ = 0;
}

// --- effectors -------------------------------------------------------------------------

QZERROR QzKinematicChain::SetStartEffector(QzBodyPart* part) {
    // Only the id is kept, and it is looked up again on each use, so no pointer to the part is
    // held. Null clears the effector.
    start_ = part ? part->GetID() : 0;
    return QZ_OK;
}

QZERROR QzKinematicChain::SetEndEffector(QzBodyPart* part) {
    end_ = part ? part->GetID() : 0;
    return QZ_OK;
}

QZERROR QzKinematicChain::SetCharacter(QzCharacter* character) {
    character_ = character ? character->GetID() : 0;
    return QZ_OK;
}

// Gives null when the id no longer resolves or names an object of another class.
QzBodyPart* QzKinematicChain::GetStartEffector() { return AsBodyPartOrDerived(QzGetObject(start_)); }
QzBodyPart* QzKinematicChain::GetEndEffector() { return AsBodyPartOrDerived(QzGetObject(end_)); }
QzCharacter* QzKinematicChain::GetCharacter() { return AsCharacterOrDerived(QzGetObject(character_)); }

Qz3dEntity* QzKinematicChain::StartEntity() { return GetStartEffector(); }

// A body part passed by the caller takes the place of the stored end effector for that call only.
Qz3dEntity* QzKinematicChain::EndEntity(QzBodyPart* bp) { return bp ? bp : GetEndEffector(); }

// A walk that runs past the root without meeting the start effector
// counts 0: such a chain does not join its effectors.
int QzKinematicChain::CountFrom(Qz3dEntity* e) {
    Qz3dEntity* start = StartEntity();
    if (!start || !e) return 0;
    // Both ends are counted: for start A, child B and end C the walk goes C, B, A and returns 3.
    // When e is the start itself the result is 1.
    int count = 1;
    for (Qz3dEntity* at = e; at != start; ++count) {
        at = at->GetParent();
        if (!at) return 0;
    }
    return count;
}

float QzKinematicChain::LengthFrom(Qz3dEntity* e) {
    Qz3dEntity* start = StartEntity();
    float length = 0.0f;
    // Sums the world distances between neighbours. Unlike CountFrom, a walk that reaches the root
    // without meeting the start returns the length gathered so far, so callers check the count
    // first.
    while (e && e != start) {
        Qz3dEntity* parent = e->GetParent();
        if (!parent) break;
        length += Magnitude(WorldPosition(e) - WorldPosition(parent));
        e = parent;
    }
    return length;
}

int QzKinematicChain::GetChainBodyCount(QzBodyPart* bp) { return CountFrom(EndEntity(bp)); }

float QzKinematicChain::GetChainLength(QzBodyPart* bp) { return LengthFrom(EndEntity(bp)); }

QzBodyPart* QzKinematicChain::GetEffector(int index) {
    Qz3dEntity* e = EndEntity(nullptr);
    const int count = CountFrom(e);
    if (index < 0 || index >= count) return nullptr;
    // Index 0 is the start and count - 1 the end, but links lead only upward, so the index is
    // turned into a number of climbs: with 3 bodies, index 0 climbs twice and index 2 not at all.
    for (int up = count - 1 - index; up > 0 && e; --up) e = e->GetParent();
    return AsBodyPartOrDerived(e);
}

// --- solver ----------------------------------------------------------------------------

void QzKinematicChain::SaveMatrices() {
    for (int i = 0; i < elementCount_; ++i) elements_[i].part->GetLocalMatrix(elements_[i].saved);
}

void QzKinematicChain::RestoreMatrices() {
    // Covers the end element too, whose matrix is saved only by SaveMatrices.
    for (int i = 0; i < elementCount_; ++i) elements_[i].part->SetLocalMatrix(elements_[i].saved, 0);
}

// Turns the joints so that the end moves by about delta, a world-space offset. Needs elements_
// filled with the start at index 0. Each pass solves for all free axes; if a limit is broken, the
// pose is put back, one axis is locked and the step is solved afresh.
QZERROR QzKinematicChain::SolveStep(const WyVector& delta) {
    // The last element is the end effector, whose own rotation does not move its position. Four
    // elements thus give 3 joints and 9 columns.
    const int joints = elementCount_ - 1;
    const int columns = 3 * joints;
    if (columns <= 0) return QZERR_INVALIDKINEMATICCHAIN;
    std::vector<std::uint8_t> locked(static_cast<std::size_t>(columns), 0);
    std::vector<double> jac(static_cast<std::size_t>(columns) * 3);
    std::vector<double> w(3), v(9);
    std::vector<float> attempted(static_cast<std::size_t>(columns), 0.0f);
    for (int retry = 0;; ++retry) {
        // Jacobian, transposed (one row per degree of freedom) so that the
        // decomposition sees at least as many rows as columns.
        const WyVector endPos = WorldPosition(elements_[joints].part);
        int freeCount = 0;
        for (int i = 0; i < joints; ++i) {
            WyMatrix world;
            elements_[i].part->GetWorldMatrix(world);
            // Row 3 of the world matrix is the joint's position; rows 0 to 2 are its axes.
            const WyVector toEnd = endPos - world.GetRow(3);
            for (int k = 0; k < 3; ++k) {
                const int col = 3 * i + k;
                // Fixed and locked axes keep their row in the matrix, so that col = 3 * i + k
                // stays valid in jac, u, locked and attempted alike.
                const bool isFree = elements_[i].joint.active[k] && !locked[col];
                WyVector column;
                if (isFree) {
                    // Rate at which the end moves per radian about this axis: for axis (0, 0, 1)
                    // and an end 2 units away along x it is (0, 2, 0).
                    column = CrossProduct(world.GetRow(k), toEnd);
                    ++freeCount;
                }
                for (int r = 0; r < 3; ++r) jac[static_cast<std::size_t>(col) * 3 + r] = column[r];
            }
        }
        // Also reached when every active axis has been locked by earlier passes; the joints are
        // then back in the pose they had before this step.
        if (freeCount == 0) return QZERR_INVALIDKINEMATICCHAIN;
        // Svd overwrites its input with U, so it works on a copy.
        std::vector<double> u = jac;
        std::fill(w.begin(), w.end(), 0.0);
        std::fill(v.begin(), v.end(), 0.0);
        Svd(u, columns, 3, w, v);
        // A tiny singular value marks a direction the end can hardly move in, such as along a
        // fully stretched chain. Dividing by 0.000001 would scale the turn a millionfold, so the
        // value is zeroed and the direction is left out below.
        for (double& s : w)
            if (std::fabs(s) < kSingularFloor) s = 0.0;
        // x = U diag(1/w) V^T delta in the transposed decomposition.
        double tmp[3];
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            if (w[j] != 0.0) {
                for (int r = 0; r < 3; ++r) s += v[static_cast<std::size_t>(r) * 3 + j] * delta[r];
                s /= w[j];
            }
            tmp[j] = s;
        }
        // Taken before any joint turns, so a pass that breaks a limit can be undone in full.
        for (int i = 0; i < joints; ++i) elements_[i].part->GetLocalMatrix(elements_[i].saved);
        bool violated = false;
        for (int i = 0; i < joints; ++i) {
            QzIkElement& el = elements_[i];
            float angles[3];
            EulerOf(el.part, angles);
            float inc[3] = {0.0f, 0.0f, 0.0f};
            for (int k = 0; k < 3; ++k) {
                const int col = 3 * i + k;
                // Leaves inc at 0 for this axis, so it adds no turn.
                if (!el.joint.active[k] || locked[col]) continue;
                double x = 0.0;
                for (int j = 0; j < 3; ++j) x += u[static_cast<std::size_t>(col) * 3 + j] * tmp[j];
                inc[k] = static_cast<float>(x);
                const float angle = WrapAngle(angles[k] + inc[k]);
                // Remembered for the choice of the axis to lock, since the pose is undone before
                // that choice is made.
                attempted[col] = angle;
                if (el.joint.limited[k] && (angle < el.joint.minimum[k] || angle > el.joint.maximum[k]))
                    violated = true;
            }
            WyMatrix local, turn;
            el.part->GetLocalMatrix(local);
            Wy3DMatrixFromEulerAngles(&turn, inc[0], inc[1], inc[2]);
            Wy3DMultiplyMatrix(&local, &local, &turn);
            el.part->SetLocalMatrix(local, 0);
        }
        // The retry bound ends the loop even if a limit is still broken, and the pose is then
        // kept: with 4 elements, the sixth pass is accepted as it stands.
        if (!violated || retry >= elementCount_ + 1) return QZ_OK;
        for (int i = 0; i < joints; ++i) elements_[i].part->SetLocalMatrix(elements_[i].saved, 0);
        // Lock the free limited axis whose wanted angle lies farthest from the
        // middle of its range, then solve again without it.
        int worst = -1;
        // Starts below zero so that an axis exactly at its middle can still be chosen.
        float worstDistance = -1.0f;
        for (int i = 0; i < joints; ++i) {
            for (int k = 0; k < 3; ++k) {
                const int col = 3 * i + k;
                const QzIkJoint& j = elements_[i].joint;
                if (!j.active[k] || locked[col] || !j.limited[k]) continue;
                const float middle = 0.5f * (j.minimum[k] + j.maximum[k]);
                // With a range of 0 to 1 and a wanted angle of 1.2 the distance is 1.2 - 0.5 =
                // 0.7. On equal distances the axis nearer the start wins.
                const float distance = std::fabs(attempted[col] - middle);
                if (distance > worstDistance) {
                    worstDistance = distance;
                    worst = col;
                }
            }
        }
        if (worst < 0) return QZ_OK;
        locked[static_cast<std::size_t>(worst)] = 1;
    }
}

// Moves the end toward the target in small SolveStep steps whose size adapts to progress. The
// target is first pulled to a distance the chain can reach. QZ_OK means the solve ran, not that
// the target was met: running out of iterations returns it as well.
QZERROR QzKinematicChain::IKSetEffectorPos(WyVector* target, Qz3dEntity* ref, QzBodyPart* effector) {
    if (!target) return QZERR_INVALIDPARAMETER;
    // Called before the chain is checked, so the watcher also sees calls that go on to fail. The
    // effector is passed as given and may be null.
    if (gWatcher) gWatcher(this, target, effector, gWatcherData);
    const auto started = std::chrono::steady_clock::now();
    struct Profile {
        std::chrono::steady_clock::time_point start;
        // Working in a destructor, it adds the elapsed seconds on every return path below.
        ~Profile() {
            if (!QzIsProfilingEnable()) return;
            if (QzStats* s = QzGetCurrentStats())
                s->IKTime += std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
        }
    } profile{started};

    Qz3dEntity* start = StartEntity();
    Qz3dEntity* end = EndEntity(effector);
    const int count = CountFrom(end);
    // Two bodies are the least that give a joint to turn; a count of 0 means the end does not hang
    // below the start.
    if (!start || !end || count < 2) return QZERR_INVALIDKINEMATICCHAIN;

    // Elements from the end upward.
    FreeElements();
    elements_ = new (std::nothrow) QzIkElement[static_cast<std::size_t>(count)];
    if (!elements_) return QZERR_OUTOFMEMORY;
    elementCount_ = count;
    Qz3dEntity* at = end;
    // Parents are reached only upward, so the array is filled from the back and index 0 ends up as
    // the start effector.
    for (int i = count - 1; i >= 0 && at; --i, at = at->GetParent()) {
        QzIkElement& el = elements_[i];
        el.part = at;
        if (QzBodyPart* bp = AsBodyPartOrDerived(at)) bp->GetRotationJoint(&el.joint);
        if (!el.joint.active[0] && !el.joint.active[1] && !el.joint.active[2]) el.blocked = 1;
        float angles[3];
        EulerOf(at, angles);
        for (int k = 0; k < 3; ++k) {
            if (!el.joint.active[k] || !el.joint.limited[k]) continue;
            // One axis near a limit blocks the whole joint. With a maximum of 1.0, an angle of
            // 0.96 counts, as 0.96 + 0.05 reaches past it.
            if (angles[k] - kLimitMargin <= el.joint.minimum[k] || angles[k] + kLimitMargin >= el.joint.maximum[k]) {
                el.blocked = 1;
                el.atLimit = 1;
            }
        }
    }

    // Works on a copy, so the clamping below does not alter the caller's vector. With no ref the
    // target is taken as world coordinates.
    WyVector T = *target;
    if (ref) ref->Transform(&T, target, nullptr);
    const WyVector S = WorldPosition(start);
    const float L = LengthFrom(end);
    {
        const WyVector d = T - S;
        const float dist = Magnitude(d);
        // Too far a target is moved onto the sphere of radius L around the start. Two bodies form
        // one rigid link, so a target too near is pushed out as well: with L = 5 and the start at
        // the origin, both (10, 0, 0) and (2, 0, 0) become (5, 0, 0).
        if (dist > L || (count == 2 && dist < L)) {
            // A target on the start itself gives no direction to push it in, and the division
            // below would be by zero.
            if (dist == 0.0f) return QZERR_INVALIDKINEMATICCHAIN;
            T = S + d * (L / dist);
        }
    }

    const int joints = count - 1;
    // Finds the joint nearest the start (forward) or the end that can move. The first pass wants
    // an unblocked one, the second settles for one at a limit. A joint with no active axis is
    // never returned, and -1 means the chain cannot move.
    auto findMovable = [&](bool forward) {
        for (int pass = 0; pass < 2; ++pass) {
            for (int n = 0; n < joints; ++n) {
                const int i = forward ? n : joints - 1 - n;
                if (pass == 0 ? !elements_[i].blocked : elements_[i].atLimit != 0) return i;
            }
        }
        return -1;
    };
    const int first = findMovable(true);
    const int last = findMovable(false);
    if (first < 0 || last < 0) return QZERR_INVALIDKINEMATICCHAIN;
    {
        float reach = 0.0f;
        WyVector from = WorldPosition(elements_[first].part);
        for (int i = first + 1; i < count; ++i) {
            // A blocked joint does not straighten, so the parts around it count as one rigid link:
            // for positions (0, 0), (3, 0) and (3, 4) with the middle one blocked, reach is 5 and
            // not 7. The end is always included.
            if (elements_[i].blocked && i != count - 1) continue;
            const WyVector p = WorldPosition(elements_[i].part);
            reach += Magnitude(p - from);
            from = p;
        }
        const WyVector F = WorldPosition(elements_[first].part);
        const WyVector d = T - F;
        const float dist = Magnitude(d);
        // Same clamp as before, now around the first movable joint. If it is the only one, the
        // rest swings as one rigid link and the distance must match reach exactly.
        if (dist > reach || (first == last && dist < reach)) {
            if (dist == 0.0f) return QZERR_INVALIDKINEMATICCHAIN;
            T = F + d * (reach / dist);
        }
    }

    SaveMatrices();
    // Divisor of the remaining gap: at 10, a gap of 10 units asks for a step of 1. Small steps
    // matter because the Jacobian holds only near the current pose.
    float e = 10.0f;
    const float d0 = Magnitude(T - WorldPosition(end));
    bool converged = false;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        if (converged) return QZ_OK;
        const WyVector delta = (T - WorldPosition(end)) / e;
        const QZERROR r = SolveStep(delta);
        // Turns made by earlier iterations stay in place when a step fails.
        if (r != QZ_OK) return r;
        const float err = Magnitude(T - WorldPosition(end));
        converged = err <= kConverged;
        // Undoes the division by e to get the gap as it was before the step.
        const float before = Magnitude(delta) * e;
        if (err > before) {
            // The step made things worse. SolveStep has refreshed the saved matrices, so this
            // undoes just that step, and the next one is half as long.
            RestoreMatrices();
            e *= 2.0f;
        } else if (before > 2.0f * err) {
            // More than half the gap was closed, so bolder steps are tried: a gap going from 1.0
            // to 0.4 lowers e from 10 to 7.5.
            e *= 0.75f;
        }
    }
    if (!converged) {
        const WyVector rest = T - WorldPosition(end);
        if (rest.x > d0 && rest.y > d0 && rest.z > d0) RestoreMatrices();
    }
    return QZ_OK;
}

// --- object interface ------------------------------------------------------------------

int QzKinematicChain::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        // Only the two effectors are reported as used, and only while the id still resolves to a
        // body part. Other ids go on to the base class.
        if (id && (id == start_ || id == end_) && AsBodyPartOrDerived(QzGetObject(id))) return 1;
        break;
    case QZNOTIFY_DELETE:
        if (id) {
            // Separate tests, not else-if, because one part may be both start and end.
            if (id == start_) start_ = 0;
            if (id == end_) end_ = 0;
            if (id == character_) character_ = 0;
        }
        break;
    case QZNOTIFY_GETSIZE:
        return QzObject::Notify(kind, id, arg) + 20;
    case QZNOTIFY_CHECK:
        // Drops ids whose object is gone, so later lookups do not rely on them.
        if (start_ && !QzGetObject(start_)) start_ = 0;
        if (end_ && !QzGetObject(end_)) end_ = 0;
        if (character_ && !QzGetObject(character_)) character_ = 0;
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

QZERROR QzKinematicChain::Copy(QzCopyContext*) { return QZ_OK; }

QZERROR QzKinematicChain::CreateCopy(char* name, QzObject** out) {
    if (QZERROR r = PrepareCopyTarget(out, QZCID_KINEMATICCHAIN, [&] { return CreateQzKinematicChain(name); });
        r != QZ_OK)
        return r;
    QZERROR r = QzObject::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    auto* target = static_cast<QzKinematicChain*>(*out);
    // Ids are copied, not body parts, so the copy refers to the same effectors as the source.
    target->start_ = start_;
    target->end_ = end_;
    return QZ_OK;
}

QzStateChunk* QzKinematicChain::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_KINEMATICCHAIN, QzObject::SaveState(flags));
    if (!c) return nullptr;
    // With the low byte of flags clear the section is left out, and ReadState then keeps the ids
    // it already has.
    if (flags & 0xFF) {
        c->WriteIdentifier(QZKINEMATICCHAIN_CHUNK_EFFECTORS);
        c->WriteObjectID(character_);
        c->WriteObjectID(start_);
        c->WriteObjectID(end_);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzKinematicChain::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_KINEMATICCHAIN, QzObject::Save(file, flags));
    if (!c) return nullptr;
    // Written whatever the flags are. The order character, start, end must match SaveState and the
    // reads in ReadState.
    c->WriteIdentifier(QZKINEMATICCHAIN_CHUNK_EFFECTORS);
    c->WriteObjectID(character_);
    c->WriteObjectID(start_);
    c->WriteObjectID(end_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzKinematicChain::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzObject::ReadState(chunk);
    // A chunk without this section is no error; the current ids stay as they are.
    if (chunk->SeekIdentifier(QZKINEMATICCHAIN_CHUNK_EFFECTORS)) {
        character_ = chunk->ReadObjectID(QZCID_CHARACTER);
        start_ = chunk->ReadObjectID(QZCID_BODYPART);
        end_ = chunk->ReadObjectID(QZCID_BODYPART);
    }
    return QZ_OK;
}

// Save and SaveState write the same section layout, so one reader serves both.
QZERROR QzKinematicChain::Load(QzStateChunk* chunk) { return ReadState(chunk); }

void QzKinematicChain::PreSave(QzFile*, std::uint32_t) {}
