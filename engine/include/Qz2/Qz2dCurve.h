// The 2D curve: a function curve y = f(x) for x in 0..1, defined by control
// points kept sorted by x. Every point has two tangents, its own or derived
// from tension, continuity and bias; the span between two points is a
// cubic Hermite segment, or a straight line when its first point is linear.
// The curve measures its arc length and evaluates by arc-length fraction.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/QzObject.h"
#include "WyVector.h"

class Qz2dCurve;

// State chunk identifiers of a curve point (each equals its SaveState flag).
enum : std::uint32_t {
    QZ2DPOINT_CHUNK_TCB = 0x800,
    QZ2DPOINT_CHUNK_TANGENTS = 0x1000,
    QZ2DPOINT_CHUNK_WORKING = 0x2000,
    QZ2DPOINT_CHUNK_MAIN = 0x4000,
};

class Qz2dCurvePoint : public QzObject {
public:
    explicit Qz2dCurvePoint(const char* name = nullptr);
    ~Qz2dCurvePoint() override;

    QZ_CLASSID GetClassID() override { return QZCID_2DCURVEPOINT; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    void SetPosition(Wy2DVector* position);
    void GetPosition(Wy2DVector* position);
    void SetTangents(Wy2DVector* in, Wy2DVector* out);
    void GetTangents(Wy2DVector* in, Wy2DVector* out);
    void SetTension(float tension);
    void SetContinuity(float continuity);
    void SetBias(float bias);
    float GetTension() const { return tension_; }
    float GetContinuity() const { return continuity_; }
    float GetBias() const { return bias_; }
    void UseTCB(bool use) { notTcb_ = use ? 0 : 1; }
    bool IsTCB() const { return notTcb_ == 0; }
    void SetLinear(bool linear) { linear_ = linear ? 1 : 0; }
    bool IsLinear() const { return linear_ != 0; }
    float GetLength() const { return length_; }
    Qz2dCurve* GetCurve();
    QZ_ID GetCurveId() const { return curve_; }
    int NotifyUpdate();

private:
    friend class Qz2dCurve;
    QZERROR ReadChunk(QzStateChunk* chunk, bool file);
    void CopyFieldsFrom(const Qz2dCurvePoint& source);

    QZ_ID curve_ = 0;
    float tension_ = 0.0f;
    float continuity_ = 0.0f;
    float bias_ = 0.0f;
    float length_ = 0.0f;
    Wy2DVector position_;
    Wy2DVector working_;
    Wy2DVector in_;
    Wy2DVector out_;
    std::int32_t notTcb_ = 0;
    std::int32_t linear_ = 0;
    Wy2DVector fitted_;
};

// State chunk identifiers of the curve.
enum : std::uint32_t {
    QZ2DCURVE_CHUNK_FITTING = 64,
    QZ2DCURVE_CHUNK_POINTS = 128,
    QZ2DCURVE_CHUNK_STATE = 256,
    QZ2DCURVE_CHUNK_OLDPOINTS = 0x3F800,
};

class Qz2dCurve : public QzObject {
public:
    explicit Qz2dCurve(const char* name = nullptr);
    ~Qz2dCurve() override;

    QZ_CLASSID GetClassID() override { return QZCID_2DCURVE; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    virtual void Update();

    int AddControlPoint(Qz2dCurvePoint* point);
    int RemoveControlPoint(Qz2dCurvePoint* point);
    Qz2dCurvePoint* GetControlPoint(int index);
    int GetControlPointCount() const;
    float GetLength() const { return length_; }
    float GetFittingCoefficient() const { return fitting_; }
    // Moves the evaluated points towards their neighbours' mean (0: the
    // curve passes through its points); the curve updates.
    void SetFittingCoefficient(float coefficient);
    int SetTangents(int index, Wy2DVector* in, Wy2DVector* out);
    int SetTangents(Qz2dCurvePoint* point, Wy2DVector* in, Wy2DVector* out);
    int GetTangents(int index, Wy2DVector* in, Wy2DVector* out);
    int GetTangents(Qz2dCurvePoint* point, Wy2DVector* in, Wy2DVector* out);
    int GetPos(float t, Wy2DVector* position);
    float GetY(float x);

private:
    friend class Qz2dCurvePoint;
    int IndexOf(Qz2dCurvePoint* point);
    Qz2dCurvePoint* Point(int index);
    void Resort();

    QzObjectArray* points_ = nullptr;
    float length_ = 0.0f;
    float fitting_ = 0.0f;
};

Qz2dCurve* CreateQz2dCurve(const char* name);
Qz2dCurvePoint* CreateQz2dCurvePoint(const char* name);
