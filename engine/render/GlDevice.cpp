/*
 * Draws the frame through OpenGL into two targets of equal size: a scene target with depth and
 * stencil, whose picture survives from frame to frame, and a frame target that receives a copy of
 * it with the interface on top. After Init, BeginFrame sizes both targets. BeginScene or
 * BeginRegion then clears what has to be redrawn, and UploadBatch, RenderShadowMap, BeginView and
 * the scene draws fill it. ComposeScene copies the result across, DrawUi paints over the copy, and
 * ReadPixels or PresentToWindow take it from there. The methods share GL state such as culling,
 * masks and scissor, so several of them rely on what the previous one switched back.
 */
#include "engine/render/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The scene batch is already in world space with its tint baked in.
constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGloss;
layout(location = 4) in float aReceive;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec4 vColor;
out float vGloss;
out vec3 vWorld;
out vec4 vLight;
out float vReceive;
void main() {
  vec4 world = vec4(aPos, 1.0);
  vWorld = aPos;
  vNormal = aNormal;
  vColor = aColor;
  vGloss = aGloss;
  vLight = uLightViewProj * world;
  vReceive = aReceive;
  gl_Position = uViewProj * world;
}
)";

// uLightDir points from the light into the scene, hence its negation. The highlight exponent runs
// from 8 at gloss 0 to 96 at gloss 1, and the factor vGloss removes the highlight altogether at 0.
// The shadow bias grows as the surface turns from the light: 0.0008 when facing it, 0.0028 at a
// grazing angle. Points outside the map count as lit. With strength 0.6, a fully shadowed point
// keeps 0.4 of the direct light; ambient light is never shadowed.
constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in float vGloss;
in vec3 vWorld;
in vec4 vLight;
in float vReceive;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
uniform float uShadowStrength;
uniform float uShadowRadius;
uniform vec2 uShadowTexel;
out vec4 fragColor;
float ShadowFactor(float ndl) {
  if (uShadows == 0 || vReceive < 0.5) return 1.0;
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float bias = 0.0008 + 0.002 * (1.0 - ndl);
  float sum = 0.0;
  // Nine bilinear depth comparisons: each is already a 2x2 filter, so the edge is soft.
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * uShadowRadius,
                                      p.z - bias));
  return mix(1.0, sum / 9.0, uShadowStrength);
}
void main() {
  vec3 n = normalize(vNormal);
  float ndl = max(dot(n, -uLightDir), 0.0);
  float shadow = ShadowFactor(ndl);
  vec3 v = normalize(uCameraPos - vWorld);
  vec3 h = normalize(v - uLightDir);
  float spec = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, vGloss)) * vGloss * 0.8;
  vec3 c = vColor.rgb * (uAmbient + uLightColor * ndl * shadow) + uLightColor * spec * shadow;
  fragColor = vec4(c, vColor.a);
}
)";

// The matrix has to be the one DrawBatch later gives the lit shader under the same name, or its
// depth lookups land in the wrong place.
constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * vec4(aPos, 1.0); }
)";

// The shadow framebuffer has no colour attachment; depth is written without the shader's help.
constexpr const char* kEmptyFragment = R"(#version 330 core
void main() {}
)";

// Pushes every vertex away from the instance's centre in screen space, so the grown
// silhouette has no gaps at hard edges (normals would split there).
constexpr const char* kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 10) in vec4 iParams;
layout(location = 11) in vec4 iCenter;
uniform mat4 uViewProj;
uniform vec2 uViewport;
uniform float uGrow;
out vec4 vColor;
void main() {
  vec4 c = uViewProj * iModel * vec4(aPos, 1.0);
  vec4 cc = uViewProj * iModel * vec4(iCenter.xyz, 1.0);
  vec2 halfSize = uViewport * 0.5;
  vec2 p = c.xy / c.w * halfSize;
  vec2 pc = cc.xy / cc.w * halfSize;
  vec2 d = p - pc;
  float len = length(d);
  d = len > 1e-4 ? d / len : vec2(0.0);
  p += d * iParams.x * uGrow;
  gl_Position = vec4(p / halfSize * c.w, c.z, c.w);
  vColor = iColor;
}
)";

// Unlit colour straight from the instance. In the stencil pass of DrawOutlines the colour mask
// drops it.
constexpr const char* kColorFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Positions arrive in world space, already expanded to triangles. The corner value is interpolated
// across the triangle, so the fragment stage knows how far a pixel lies from the particle's
// centre.
constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aCorner;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vCorner;
void main() {
  vColor = aColor;
  vCorner = aCorner;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Pixels farther than 1 from the centre in corner units are discarded, which turns the flat shape
// into a round dot.
constexpr const char* kParticleFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vCorner;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  if (r > 1.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * smoothstep(1.0, 0.6, r));
}
)";

// Turns target pixels into clip space, with y = 0 at the bottom edge. On a target 800 wide, x =
// 200 becomes 200 / 800 * 2 - 1 = -0.5.
constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is multiplied by the vertex colour, so the white texture leaves a plain tinted
// shape.
constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUV) * vColor; }
)";

// Copies the frame target to the window: one triangle over the whole viewport, one texel
// fetched per pixel. A program of the renderer's own: a driver's blit between the target and
// a window of another format can cost a shader compile of its own on the first frame
// (about 40 ms under llvmpipe) for the same per-pixel work.
constexpr const char* kCopyVertex = R"(#version 330 core
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Window pixel (x, y) takes texel (x, y) with no filtering or scaling, so the viewport must not
// exceed the source texture.
constexpr const char* kCopyFragment = R"(#version 330 core
uniform sampler2D uSource;
out vec4 fragColor;
void main() { fragColor = texelFetch(uSource, ivec2(gl_FragCoord.xy), 0); }
)";

// The caller owns the returned shader. On failure the shader is deleted here and the driver's log,
// cut to what fits the buffer, goes into the error.
Result<GLuint> CompileStage(GLenum stage, const char* source, const char* name) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    glDeleteShader(shader);
    return Result<GLuint>::Fail(fmt::format("shader '{}' ({}) does not compile: {}", name,
                                            stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                                            log));
  }
  return shader;
}

// Compiles both stages and links them; the caller owns the program. Each failure path frees what
// was created before it, so an error leaves no GL objects behind.
Result<GLuint> LinkProgram(const char* vertex, const char* fragment, const char* name) {
  auto vs = CompileStage(GL_VERTEX_SHADER, vertex, name);
  if (!vs) return Result<GLuint>::Fail(vs.ErrorMessage());
  auto fs = CompileStage(GL_FRAGMENT_SHADER, fragment, name);
  if (!fs) {
    glDeleteShader(*vs);
    return Result<GLuint>::Fail(fs.ErrorMessage());
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, *vs);
  glAttachShader(program, *fs);
  glLinkProgram(program);
  // A shader attached to a program is only marked for deletion and goes away with the program, so
  // both can be released here whether or not the link succeeded.
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    glDeleteProgram(program);
    return Result<GLuint>::Fail(fmt::format("shader '{}' does not link: {}", name, log));
  }
  return program;
}

// One entry for each program, found by using ProgramKind as the index. The name serves error
// messages only.
struct ProgramSource {
  const char* Vertex;
  const char* Fragment;
  const char* Name;
};
// In the order of GlDevice::ProgramKind.
constexpr ProgramSource kProgramSources[] = {
    {kLitVertex, kLitFragment, "lit"},
    {kShadowVertex, kEmptyFragment, "shadow"},
    {kOutlineVertex, kColorFragment, "outline"},
    {kParticleVertex, kParticleFragment, "particle"},
    {kUiVertex, kUiFragment, "ui"},
    {kCopyVertex, kCopyFragment, "copy"},
};

// Gives -1 for a name the linked program does not use, and the glUniform calls silently ignore
// that location. A misspelt name therefore shows up as a missing effect, not as an error.
GLint Uniform(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}

// Passes sixteen consecutive floats untransposed, so m[0] becomes the shader's first column.
// glUniform calls act on the program in use, which is why callers run glUseProgram first.
void SetMatrix(GLuint program, const char* name, const Matrix4& m) {
  glUniformMatrix4fv(Uniform(program, name), 1, GL_FALSE, &m[0][0]);
}

}  // namespace

// Makes no GL calls; Init does, once a context is current.
GlDevice::GlDevice() = default;

// The context that created the objects has to be current here, since all of them are released
// through GL calls.
GlDevice::~GlDevice() {
  FreeTarget();
  for (auto& [key, m] : _meshes) {
    glDeleteVertexArrays(1, &m.Vao);
    GLuint buffers[] = {m.Vbo, m.Ebo, m.InstanceVbo};
    glDeleteBuffers(3, buffers);
  }
  for (auto& [key, t] : _textures) glDeleteTextures(1, &t.Name);
  for (GLuint p : _programs)
    if (p) glDeleteProgram(p);
  if (_shadowFbo) glDeleteFramebuffers(1, &_shadowFbo);
  if (_shadowTex) glDeleteTextures(1, &_shadowTex);
  if (_whiteTex) glDeleteTextures(1, &_whiteTex);
  // GL ignores the name 0 in these calls, so objects that were never generated need no test.
  GLuint vaos[] = {_particleVao, _uiVao, _batchVao, _shadowVao, _copyVao};
  glDeleteVertexArrays(5, vaos);
  GLuint buffers[] = {_particleVbo, _uiVbo, _uiEbo, _batchVbo, _batchEbo, _shadowVbo, _shadowEbo};
  glDeleteBuffers(7, buffers);
}

// Links a program at its first use and keeps it. The draw methods return early on 0, so a broken
// shader costs its own effect and not the frame.
uint32_t GlDevice::Program(ProgramKind kind) {
  if (_programs[kind] || _programFailed[kind]) return _programs[kind];
  auto linked = LinkProgram(kProgramSources[kind].Vertex, kProgramSources[kind].Fragment,
                            kProgramSources[kind].Name);
  if (!linked) {
    Log::Error("Renderer: {}; what it draws is left out", linked.ErrorMessage());
    // Remembering the failure stops a new compile and a new log line at every later draw.
    _programFailed[kind] = true;
    return 0;
  }
  _programs[kind] = *linked;
  return _programs[kind];
}

// Links ahead of time what would otherwise be compiled in the middle of a frame. Programs already
// linked or already failed return at once.
void GlDevice::CompileRemainingPrograms() {
  for (int kind = 0; kind < kProgramCount; ++kind) Program(static_cast<ProgramKind>(kind));
}

// Has to succeed before anything is drawn. It makes the vertex arrays and their empty buffers; the
// targets and the shadow map come later, when their size is known.
Status GlDevice::Init() {
  // epoxy packs the version as major * 10 + minor: 3.3 reads as 33, and a 3.1 context gives 31,
  // reported as 3.1.
  if (epoxy_gl_version() < 33)
    return Status::Fail(fmt::format("OpenGL 3.3 needed, the context has {}.{}",
                                    epoxy_gl_version() / 10, epoxy_gl_version() % 10));
  // These two are linked now and their failure fails Init, because without the copy program no
  // picture reaches the window. The others are linked on demand through Program, and losing one is
  // survivable.
  for (ProgramKind kind : {kUi, kCopy}) {
    auto linked = LinkProgram(kProgramSources[kind].Vertex, kProgramSources[kind].Fragment,
                              kProgramSources[kind].Name);
    if (!linked) return Status::Fail(linked.ErrorMessage());
    _programs[kind] = *linked;
  }

  // One white texel stands in wherever the interface has no image: multiplied by the tint it
  // changes nothing, so textured and plain shapes share one shader.
  glGenTextures(1, &_whiteTex);
  glBindTexture(GL_TEXTURE_2D, _whiteTex);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Core profile draws need a vertex array bound, even one without attributes.
  glGenVertexArrays(1, &_copyVao);
  glGenVertexArrays(1, &_particleVao);
  glGenBuffers(1, &_particleVbo);
  // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment. The buffer
  // can therefore be refilled each frame without describing the layout again, as long as its name
  // stays the same.
  glBindVertexArray(_particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, _particleVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, Color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, Corner)));

  glGenVertexArrays(1, &_batchVao);
  glGenBuffers(1, &_batchVbo);
  glGenBuffers(1, &_batchEbo);
  // The index buffer binding is stored in the bound vertex array, so the array must be bound
  // first; the vertex buffer binding is not stored there.
  glBindVertexArray(_batchVao);
  glBindBuffer(GL_ARRAY_BUFFER, _batchVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _batchEbo);
  // The locations and component counts below have to agree with the inputs of kLitVertex; a
  // mismatch would draw garbage without any GL error.
  auto batchAttr = [](GLuint loc, GLint n, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offset));
  };
  batchAttr(0, 3, offsetof(BatchVertex, Position));
  batchAttr(1, 3, offsetof(BatchVertex, Normal));
  batchAttr(2, 4, offsetof(BatchVertex, Color));
  batchAttr(3, 1, offsetof(BatchVertex, Gloss));
  batchAttr(4, 1, offsetof(BatchVertex, ReceiveShadows));

  // Casters have their own vertex and index lists holding positions only, so the shadow pass reads
  // far less memory per vertex than the lit pass.
  glGenVertexArrays(1, &_shadowVao);
  glGenBuffers(1, &_shadowVbo);
  glGenBuffers(1, &_shadowEbo);
  glBindVertexArray(_shadowVao);
  glBindBuffer(GL_ARRAY_BUFFER, _shadowVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _shadowEbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);

  glGenVertexArrays(1, &_uiVao);
  glGenBuffers(1, &_uiVbo);
  glGenBuffers(1, &_uiEbo);
  glBindVertexArray(_uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiEbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, UV)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, Tint)));
  // Unbinding keeps a later GL_ELEMENT_ARRAY_BUFFER bind from replacing the index buffer stored in
  // the interface's vertex array.
  glBindVertexArray(0);
  return {};
}

// Releases both targets and zeroes their names and size, so a second call does nothing and
// BeginFrame sees that it has to build new ones. The kept scene picture is lost with them.
void GlDevice::FreeTarget() {
  for (GLuint* fbo : {&_fbo, &_sceneFbo})
    if (*fbo) glDeleteFramebuffers(1, fbo);
  for (GLuint* tex : {&_colorTex, &_sceneTex})
    if (*tex) glDeleteTextures(1, tex);
  if (_depthRb) glDeleteRenderbuffers(1, &_depthRb);
  _fbo = _colorTex = _sceneFbo = _sceneTex = _depthRb = 0;
  _width = _height = 0;
}

namespace {

// Returns a texture the caller owns and leaves it bound to the active unit. Its contents are
// undefined until something is drawn into it.
GLuint ColorTexture(int width, int height) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Unsized, with BGRA client data: drivers then keep it as BGRA, the order window
  // framebuffers have, so copies between the targets and to the window can be plain memory
  // copies instead of a converting draw (a shader of its own, compiled on the first frame).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would count as
  // incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return tex;
}

// glClear obeys the scissor box and the write masks, so all of them are opened first. A mask left
// closed by an earlier pass would let old pixels survive.
void ClearAll() {
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace

// Starts the frame's counters and leaves the scene target bound. While the size stays the same
// nothing is cleared here, which is what allows an unchanged scene to be reused.
void GlDevice::BeginFrame(int width, int height) {
  _drawCalls = 0;
  _triangles = 0;
  // A window of no size, such as 0x0, becomes a 1x1 target, since an attachment of zero size makes
  // a framebuffer incomplete.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width != _width || height != _height || !_fbo) {
    FreeTarget();
    _width = width;
    _height = height;
    _sceneTex = ColorTexture(width, height);
    glGenRenderbuffers(1, &_depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthRb);
    // Depth and stencil share one buffer; DrawOutlines needs the stencil half.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &_sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _sceneTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              _depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("Renderer: the {}x{} scene target is incomplete", width, height);
    // The frame target gets colour only: it receives the copied scene and the interface, which is
    // drawn without depth or stencil tests.
    _colorTex = ColorTexture(width, height);
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("Renderer: the {}x{} frame target is incomplete", width, height);
    // The new texture holds no picture yet, so the next BeginScene must draw even if the caller
    // reports no change.
    _sceneFresh = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
  glViewport(0, 0, _width, _height);
  // The view rectangle is remembered because RenderShadowMap changes the viewport and has to put
  // it back.
  _viewX = _viewY = 0;
  _viewW = _width;
  _viewH = _height;
}

// Returns whether the caller has to draw the scene. On false nothing was cleared, and the picture
// of an earlier frame stays ready for ComposeScene.
bool GlDevice::BeginScene(bool changed) {
  _sceneDrawn = changed || _sceneFresh;
  _sceneFresh = false;
  glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
  glViewport(0, 0, _width, _height);
  _viewX = _viewY = 0;
  _viewW = _width;
  _viewH = _height;
  if (_sceneDrawn) ClearAll();
  return _sceneDrawn;
}

// Opens one box of the kept picture for redrawing and clears colour, depth and stencil inside it,
// leaving the rest as it was. Call it for each box, draw the scene's views after it, and call
// EndRegions after the last.
void GlDevice::BeginRegion(const PixelBox& box) {
  _sceneDrawn = true;
  _sceneFresh = false;
  _inRegion = true;
  _region = box;
  glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
  // The viewport stays the whole target and the scissor does the limiting. A viewport shrunk to
  // the box would squeeze the scene into it instead of showing its part.
  glViewport(0, 0, _width, _height);
  _viewX = _viewY = 0;
  _viewW = _width;
  _viewH = _height;
  glEnable(GL_SCISSOR_TEST);
  // The far edges are exclusive, so the size is a plain difference: X0 = 10 and X1 = 30 cover 20
  // columns, 10 to 29.
  glScissor(box.X0, box.Y0, box.X1 - box.X0, box.Y1 - box.Y0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Without this call BeginView would go on clipping to the last box.
void GlDevice::EndRegions() {
  _inRegion = false;
  glDisable(GL_SCISSOR_TEST);
}

// Copies the finished scene into the frame target. The interface is then painted on the copy,
// which keeps the scene picture free of it for reuse in later frames.
void GlDevice::ComposeScene() {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _fbo);
  // A blit is clipped by the scissor box of the draw framebuffer, so a leftover box would copy
  // only part of the scene.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Binds the frame target for reading as well as drawing again, ready for what comes on top.
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

// Returns the GPU copy of a mesh, uploading it the first time. The cache is keyed by address and
// holds a weak reference, so it does not keep the mesh alive. Vertices changed after the upload
// are not noticed: the test compares identity, not contents.
GlDevice::GpuMesh& GlDevice::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
  auto it = _meshes.find(mesh.get());
  // The same address may belong to a new mesh once the old one died.
  if (it != _meshes.end() && it->second.Source.lock() == mesh) return it->second;
  // The entry belongs to a mesh that is gone, so its buffers are freed before the address is used
  // for the new one.
  if (it != _meshes.end()) {
    glDeleteVertexArrays(1, &it->second.Vao);
    GLuint buffers[] = {it->second.Vbo, it->second.Ebo, it->second.InstanceVbo};
    glDeleteBuffers(3, buffers);
    _meshes.erase(it);
  }
  GpuMesh gpu;
  gpu.Source = mesh;
  gpu.IndexCount = static_cast<int>(mesh->Indices.size());
  glGenVertexArrays(1, &gpu.Vao);
  glGenBuffers(1, &gpu.Vbo);
  glGenBuffers(1, &gpu.Ebo);
  glGenBuffers(1, &gpu.InstanceVbo);
  glBindVertexArray(gpu.Vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Vertices.size() * sizeof(MeshVertex)),
               mesh->Vertices.data(), GL_STATIC_DRAW);
  // Bound while the mesh's vertex array is current, so the array remembers it and draws need not
  // bind it again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh->Indices.size() * sizeof(uint32_t)),
               mesh->Indices.data(), GL_STATIC_DRAW);
  auto vertexAttr = [](GLuint loc, GLint n, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offset));
  };
  vertexAttr(0, 3, offsetof(MeshVertex, Position));
  vertexAttr(1, 3, offsetof(MeshVertex, Normal));
  vertexAttr(2, 4, offsetof(MeshVertex, Color));
  vertexAttr(3, 1, offsetof(MeshVertex, Gloss));
  // From here on the attribute pointers read from the instance buffer instead of the vertices.
  glBindBuffer(GL_ARRAY_BUFFER, gpu.InstanceVbo);
  auto instanceAttr = [](GLuint loc, size_t offset) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(offset));
    // A divisor of 1 advances the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(loc, 1);
  };
  // A mat4 input takes four consecutive locations, one vec4 for each column, so the model matrix
  // fills 4 to 7 and the next input starts at 8.
  for (GLuint col = 0; col < 4; ++col)
    instanceAttr(4 + col, offsetof(MeshInstance, Model) + col * sizeof(Vector4));
  instanceAttr(8, offsetof(MeshInstance, Color));
  instanceAttr(9, offsetof(MeshInstance, Color2));
  instanceAttr(10, offsetof(MeshInstance, Params));
  instanceAttr(11, offsetof(MeshInstance, Center));
  glBindVertexArray(0);
  return _meshes[mesh.get()] = gpu;
}

// Replaces the buffer's contents from the start. When too small it grows to at least double, so
// slowly rising counts rarely reallocate: with room for 10, 11 instances give 20 and 50 give 50.
// It does not shrink.
void GlDevice::UploadInstances(GpuMesh& gpu, const std::vector<MeshInstance>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, gpu.InstanceVbo);
  if (instances.size() > gpu.InstanceCapacity) {
    gpu.InstanceCapacity = std::max<size_t>(instances.size(), gpu.InstanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(gpu.InstanceCapacity * sizeof(MeshInstance)), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0,
                  static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)),
                  instances.data());
}

namespace {

// Brings one vertex and index buffer pair up to date: whole after a new layout (growing
// with room to spare, so objects coming and going rarely reallocate), else the changed
// vertex spans only. The VAO holding the index buffer is bound.
template <typename Vertex>
void UploadLists(GLuint vbo, GLuint ebo, bool newLayout, const std::vector<Vertex>& vertices,
                 const std::vector<uint32_t>& indices,
                 const std::vector<std::pair<uint32_t, uint32_t>>& changed, size_t& vertexCapacity,
                 size_t& indexCapacity) {
  // The vertex buffer binding is not part of the vertex array, so it is set here for both paths.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // With the layout unchanged the indices on the GPU still fit. Each span is a first vertex and a
  // count, so the span (100, 24) writes 24 vertices from byte 100 * sizeof(Vertex).
  if (!newLayout) {
    for (auto [first, count] : changed)
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(Vertex)),
                      static_cast<GLsizeiptr>(count * sizeof(Vertex)), vertices.data() + first);
    return;
  }
  // This bind also goes into the current vertex array, which is why the caller has to bind the
  // matching one first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
  if (vertices.size() > vertexCapacity) {
    // A quarter of spare room: 1000 vertices reserve 1250, and the next reallocation comes at
    // 1251.
    vertexCapacity = vertices.size() + vertices.size() / 4;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity * sizeof(Vertex)), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  if (indices.size() > indexCapacity) {
    indexCapacity = indices.size() + indices.size() / 4;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity * sizeof(uint32_t)),
                 nullptr, GL_STATIC_DRAW);
  }
  // Reallocating dropped the old contents and a new layout may have moved everything, so the whole
  // list is written.
  if (!vertices.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                    vertices.data());
  if (!indices.empty())
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data());
}

}  // namespace

// Brings the lit and the caster buffers in line with the batch; run it before RenderShadowMap and
// DrawBatch, which draw from these buffers. One layout version covers both pairs, and it is
// compared before being stored, or a new layout would go unnoticed.
void GlDevice::UploadBatch(const SceneBatch& batch) {
  const bool newLayout = batch.LayoutVersion() != _batchLayout;
  _batchLayout = batch.LayoutVersion();
  glBindVertexArray(_batchVao);
  UploadLists(_batchVbo, _batchEbo, newLayout, batch.Vertices(), batch.Indices(),
              batch.ChangedVertices(), _batchVertexCapacity, _batchIndexCapacity);
  glBindVertexArray(_shadowVao);
  UploadLists(_shadowVbo, _shadowEbo, newLayout, batch.ShadowVertices(), batch.ShadowIndices(),
              batch.ChangedShadowVertices(), _shadowVertexCapacity, _shadowIndexCapacity);
  glBindVertexArray(0);
}

// Draws the listed objects from the lit or the caster buffers in one call, joining index ranges
// that follow each other. Ranges 0-35, 36-47 and 90-95 become two runs: 48 indices from 0 and 6
// from 90. Ranges join only when neighbours in the list are neighbours in the buffer, so the order
// of the list decides how many runs result. The caller sets program and state.
void GlDevice::DrawBatchObjects(const SceneBatch& batch, std::span<const uint32_t> objects,
                                bool casters) {
  const auto& ranges = batch.Objects();
  _drawCounts.clear();
  _drawOffsets.clear();
  // The current run is [first, end). It starts empty, so an object that does not begin at index 0
  // flushes nothing and simply opens a new run.
  uint32_t first = 0, end = 0;
  auto flush = [&] {
    if (end > first) {
      _drawCounts.push_back(static_cast<int32_t>(end - first));
      // GL takes the start as a byte offset into the index buffer, dressed as a pointer: index 90
      // becomes 360.
      _drawOffsets.push_back(
          reinterpret_cast<const void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
    }
  };
  for (uint32_t i : objects) {
    // Object numbers past the batch's list are passed over instead of reading beyond it.
    if (i >= ranges.size()) continue;
    const auto& r = ranges[i];
    const uint32_t start = casters ? r.ShadowFirstIndex : r.FirstIndex;
    const uint32_t count = casters ? r.ShadowIndexCount : r.IndexCount;
    // An object without indices is skipped before the comparison, so it does not break a run in
    // two.
    if (count == 0) continue;
    if (start != end) {
      flush();
      first = start;
    }
    end = start + count;
    _triangles += static_cast<int>(count / 3);
  }
  flush();
  // Nothing was left to draw, so neither state nor counters are touched.
  if (_drawCounts.empty()) return;
  glBindVertexArray(casters ? _shadowVao : _batchVao);
  if (_drawCounts.size() == 1)
    glDrawElements(GL_TRIANGLES, _drawCounts[0], GL_UNSIGNED_INT, _drawOffsets[0]);
  else
    glMultiDrawElements(GL_TRIANGLES, _drawCounts.data(), GL_UNSIGNED_INT, _drawOffsets.data(),
                        static_cast<GLsizei>(_drawCounts.size()));
  // Several runs sent together count as one draw call.
  ++_drawCalls;
  glBindVertexArray(0);
}

// Keeps the side within 64 to 8192. RenderShadowMap and ShadowMapHolds both go through it, so a
// request for 10000 matches the 8192 map it produced.
int GlDevice::ShadowMapSide(int size) {
  return std::clamp(size, 64, 8192);
}

// Tells whether the map was drawn for exactly this light matrix and size. It knows nothing of
// casters that have moved since; the caller handles those by passing a region or redrawing.
bool GlDevice::ShadowMapHolds(const Matrix4& lightViewProj, int size) const {
  return _shadowDrawn && ShadowMapSide(size) == _shadowSize &&
         lightViewProj == _shadowLightViewProj;
}

// Draws the casters' depth as the light sees it, into a map that is kept between frames. With a
// region, in texels of the map, only that box is cleared and redrawn. Run it before DrawBatch,
// which samples the map.
void GlDevice::RenderShadowMap(const SceneBatch& batch, std::span<const uint32_t> casters,
                               const Matrix4& lightViewProj, int size, const PixelBox* region) {
  const GLuint program = Program(kShadow);
  // On failure no map is made, and DrawBatch then lights the scene without shadows.
  if (!program) return;
  size = ShadowMapSide(size);
  // A part only of a map that holds this light's picture; anything else draws it whole.
  if (!ShadowMapHolds(lightViewProj, size)) region = nullptr;
  // Recorded after the test above, which has to compare against the light of the previous picture.
  _shadowDrawn = true;
  _shadowLightViewProj = lightViewProj;
  // A new size needs a new texture and framebuffer. The region was already dropped in this case,
  // since the held map had another size, so the fresh texture gets cleared in full.
  if (size != _shadowSize) {
    if (_shadowFbo) glDeleteFramebuffers(1, &_shadowFbo);
    if (_shadowTex) glDeleteTextures(1, &_shadowTex);
    _shadowSize = size;
    glGenTextures(1, &_shadowTex);
    glBindTexture(GL_TEXTURE_2D, _shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    // Linear filtering on a comparison texture blends four depth tests, which gives the lit shader
    // its soft edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a sampler2DShadow lookup return a comparison instead of a depth: 1 where the point is
    // no farther from the light than the stored surface, 0 behind it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &_shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTex, 0);
    // With no colour attachment the framebuffer must not name one for drawing or reading, or GL
    // 3.3 calls it incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
  glViewport(0, 0, size, size);
  if (region) {
    // Limits the clear below as well as the draws, so the depths around the box survive.
    glEnable(GL_SCISSOR_TEST);
    glScissor(region->X0, region->Y0, region->X1 - region->X0, region->Y1 - region->Y0);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Pushing depth away from the light keeps lit faces from shadowing themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  // The first value scales with the slope of the face, the second is a constant in the smallest
  // depth steps; steep faces are thus pushed farther than flat ones.
  glPolygonOffset(1.5f, 3.0f);
  // Closed meshes: the faces turned from the light are hidden behind the ones towards it.
  // Meshes wind their front faces clockwise as seen through the left-handed projections.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glUseProgram(program);
  SetMatrix(program, "uLightViewProj", lightViewProj);
  DrawBatchObjects(batch, casters, true);
  // Culling has to be off again: DrawOutlines, DrawParticles and DrawUi do not set it and would
  // lose faces.
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  // A region's scissor box is not put back here; BeginView sets it again, so views begin after the
  // shadow map is done.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
  glViewport(_viewX, _viewY, _viewW, _viewH);
}

// Selects a rectangle of the scene target for the draws that follow and clears the requested parts
// of it. Several views can share one picture, for instance one laid over another with only its
// depth cleared.
void GlDevice::BeginView(int x, int y, int width, int height, bool clearColor, bool clearDepth,
                         Color background) {
  _viewX = x;
  _viewY = y;
  _viewW = std::max(width, 1);
  _viewH = std::max(height, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
  glViewport(_viewX, _viewY, _viewW, _viewH);
  GLbitfield mask = 0;
  if (clearColor) {
    glClearColor(background.r, background.g, background.b, 1.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  // Depth and stencil are cleared together; both live in the same buffer.
  if (clearDepth) mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  // Inside a region the view clears its share of the region only, and what it draws
  // stays inside the region.
  const PixelBox view{_viewX, _viewY, _viewX + _viewW, _viewY + _viewH};
  // With a view spanning x 0 to 400 and a region spanning 300 to 500, only 300 to 400 is cleared.
  // An empty overlap clears nothing.
  const PixelBox clear = _inRegion ? view.Intersection(_region) : view;
  if (mask && !clear.Empty()) {
    // glClear ignores the viewport, so without the scissor it would wipe the neighbouring views
    // too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(clear.X0, clear.Y0, clear.X1 - clear.X0, clear.Y1 - clear.Y0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(mask);
  }
  // The clear narrowed the scissor to the overlap; the draws get the region's own box back, while
  // the viewport confines their triangles to the view.
  if (_inRegion) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(_region.X0, _region.Y0, _region.X1 - _region.X0, _region.Y1 - _region.Y0);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

// Draws the listed objects lit and opaque into the current view. It expects UploadBatch to have
// run for this batch, and the light matrix to be the one the shadow map was drawn with.
void GlDevice::DrawBatch(const SceneBatch& batch, std::span<const uint32_t> objects,
                         const Matrix4& viewProj, const Vector3& cameraPosition,
                         const LightingParams& light) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  const GLuint program = Program(kLit);
  if (!program) return;
  glUseProgram(program);
  SetMatrix(program, "uViewProj", viewProj);
  SetMatrix(program, "uLightViewProj", light.LightViewProjection);
  glUniform3fv(Uniform(program, "uLightDir"), 1, &light.Direction[0]);
  glUniform3fv(Uniform(program, "uLightColor"), 1, &light.Color[0]);
  glUniform3fv(Uniform(program, "uAmbient"), 1, &light.Ambient[0]);
  glUniform3fv(Uniform(program, "uCameraPos"), 1, &cameraPosition[0]);
  // Without a map the shader gets 0 and treats every surface as lit.
  bool shadows = light.Shadows && _shadowTex != 0;
  glUniform1i(Uniform(program, "uShadows"), shadows ? 1 : 0);
  glUniform1f(Uniform(program, "uShadowStrength"), light.ShadowStrength);
  glUniform1f(Uniform(program, "uShadowRadius"), light.ShadowSoftness);
  // One texel in texture coordinates: 1/2048 for a map 2048 wide. The shader multiplies it by the
  // softness to space its nine samples.
  float texel = _shadowSize > 0 ? 1.0f / static_cast<float>(_shadowSize) : 0.0f;
  glUniform2f(Uniform(program, "uShadowTexel"), texel, texel);
  // The shadow map has unit 1 to itself, leaving unit 0 to ordinary images.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _shadowTex);
  glUniform1i(Uniform(program, "uShadowMap"), 1);
  // Back to unit 0, because the texture code elsewhere binds to whichever unit is active.
  glActiveTexture(GL_TEXTURE0);
  // Batch meshes are closed and wound outwards, mirrored objects included; front faces
  // run clockwise on screen.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  DrawBatchObjects(batch, objects, false);
  // Switched off for the draws that follow, which do not set culling themselves.
  glDisable(GL_CULL_FACE);
}

// Draws a coloured ring around the given instances. The size passed should be that of the current
// view, because the shader converts through it: a growth of 3 on a view 800 wide moves a vertex 3
// / 400 in clip units.
void GlDevice::DrawOutlines(const std::vector<MeshBatch>& batches, const Matrix4& viewProj,
                            int viewportWidth, int viewportHeight) {
  if (batches.empty()) return;
  const GLuint program = Program(kOutline);
  if (!program) return;
  glUseProgram(program);
  SetMatrix(program, "uViewProj", viewProj);
  glUniform2f(Uniform(program, "uViewport"), static_cast<float>(viewportWidth),
              static_cast<float>(viewportHeight));
  // Without the depth test the ring also shows where the object is hidden behind others; without
  // depth writes it leaves the scene's depth intact.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xFF);
  // Marks of an earlier call would punch holes in these rings. The clear obeys the scissor, so
  // within a region it touches that box alone.
  glClear(GL_STENCIL_BUFFER_BIT);
  // First the silhouettes into the stencil only, then the grown shapes where the stencil
  // is still clear: what remains is a ring around each silhouette.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) {
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      // Marks each covered pixel with 1 while the colour mask keeps the picture unchanged.
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glUniform1f(Uniform(program, "uGrow"), 0.0f);
    } else {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      // Draws only where no silhouette left its 1. All batches finish the first pass before this
      // one starts, so touching objects share one ring instead of drawing lines across each other.
      glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glUniform1f(Uniform(program, "uGrow"), 1.0f);
    }
    for (const auto& batch : batches) {
      if (batch.Instances.empty() || !batch.Source || batch.Source->Indices.empty()) continue;
      GpuMesh& gpu = MeshFor(batch.Source);
      // The instance buffer belongs to the mesh, and two batches may use the same mesh, so it is
      // filled again right before each draw.
      UploadInstances(gpu, batch.Instances);
      glBindVertexArray(gpu.Vao);
      glDrawElementsInstanced(GL_TRIANGLES, gpu.IndexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(batch.Instances.size()));
      ++_drawCalls;
      _triangles += gpu.IndexCount / 3 * static_cast<int>(batch.Instances.size());
    }
  }
  glDisable(GL_STENCIL_TEST);
  // Depth writes come back on because a later depth clear obeys this mask too.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Draws blended triangles over the scene in the order given. Run it after the opaque objects,
// whose depth hides the particles behind them.
void GlDevice::DrawParticles(const std::vector<ParticleVertex>& vertices, const Matrix4& viewProj) {
  if (vertices.empty()) return;
  const GLuint program = Program(kParticle);
  if (!program) return;
  glUseProgram(program);
  SetMatrix(program, "uViewProj", viewProj);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Particles are tested against depth but do not write it, so a nearer one does not cut out those
  // drawn after it.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: a particle of alpha 0.5 over
  // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_STENCIL_TEST);
  glBindVertexArray(_particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, _particleVbo);
  // A whole new store each time lets the driver keep the old one for draws still in flight instead
  // of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ParticleVertex)),
               vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  ++_drawCalls;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Returns the texture for an image, uploading again when its version or filter setting differs
// from the last upload. A null or empty image gives the white texture. The result is not
// necessarily bound, so the caller binds it.
uint32_t GlDevice::TextureFor(const std::shared_ptr<Image>& image) {
  if (!image || image->Width() <= 0 || image->Height() <= 0) return _whiteTex;
  // An unknown id creates an entry with no texture name yet, which fails the test below and leads
  // to the first upload.
  auto& entry = _textures[image->Id()];
  if (entry.Name && entry.Version == image->Version() && entry.Linear == image->LinearFilter)
    return entry.Name;
  if (!entry.Name) glGenTextures(1, &entry.Name);
  entry.Source = image;
  entry.Version = image->Version();
  entry.Linear = image->LinearFilter;
  glBindTexture(GL_TEXTURE_2D, entry.Name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Image rows run top to bottom, so texture coordinate v = 0 is the top row, as UiVertex
  // UVs expect.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->Width(), image->Height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, image->Pixels().data());
  GLint filter = image->LinearFilter ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Clamping keeps linear filtering at an edge from mixing in texels of the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return entry.Name;
}

// Paints the interface onto the frame target, so it has to follow ComposeScene, which overwrites
// that target. Commands run in list order and later ones cover earlier ones. The empty test also
// guards the search for the largest index, which needs at least one element.
void GlDevice::DrawUi(const UiDrawList& list) {
  if (list.Commands.empty() || list.Vertices.empty() || list.Indices.empty()) return;
  // An index past the vertices would make the GPU read memory that is not ours.
  uint32_t maxIndex = *std::max_element(list.Indices.begin(), list.Indices.end());
  if (maxIndex >= list.Vertices.size()) {
    Log::Error("Renderer: a UI draw list indexes vertex {} of {}; the list is skipped", maxIndex,
               list.Vertices.size());
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glViewport(0, 0, _width, _height);
  const GLuint program = Program(kUi);
  if (!program) return;
  glUseProgram(program);
  glUniform2f(Uniform(program, "uScreen"), static_cast<float>(_width), static_cast<float>(_height));
  glUniform1i(Uniform(program, "uTexture"), 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(_uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices.size() * sizeof(UiVertex)),
               list.Vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _uiEbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(list.Indices.size() * sizeof(uint32_t)), list.Indices.data(),
               GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  // The range test subtracts instead of adding, so large values cannot wrap round. With 100
  // indices, a command of 12 starting at 90 is skipped because 12 > 10.
  const size_t indexCount = list.Indices.size();
  for (const auto& cmd : list.Commands) {
    // A command that reaches past the index list would read stale GPU memory.
    if (cmd.IndexCount == 0 || cmd.FirstIndex >= indexCount ||
        cmd.IndexCount > indexCount - cmd.FirstIndex)
      continue;
    if (cmd.HasClip) {
      // A box without area shows nothing, and a negative size would be a GL error.
      if (cmd.ClipWidth <= 0 || cmd.ClipHeight <= 0) continue;
      glEnable(GL_SCISSOR_TEST);
      // The box counts from the bottom left, like the vertices. The origin is cut to whole pixels
      // and the size rounded: a width of 10.4 gives 10, 10.6 gives 11.
      glScissor(static_cast<GLint>(cmd.ClipX), static_cast<GLint>(cmd.ClipY),
                static_cast<GLsizei>(cmd.ClipWidth + 0.5f),
                static_cast<GLsizei>(cmd.ClipHeight + 0.5f));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // Looked up per command, since this may upload a changed image and thereby alter the binding.
    glBindTexture(GL_TEXTURE_2D, TextureFor(cmd.Texture));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.IndexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(cmd.FirstIndex) * sizeof(uint32_t)));
    ++_drawCalls;
  }
  // Scissor and blending are switched off again so the last command's clip does not reach later
  // passes.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Copies the frame target into a new image, including whatever was composed and drawn on it so
// far. It returns null before the first BeginFrame, and the read waits until the GPU has finished
// drawing.
std::shared_ptr<Image> GlDevice::ReadPixels(bool opaque) const {
  if (!_fbo) return nullptr;
  auto image = std::make_shared<Image>(_width, _height);
  std::vector<uint8_t> raw(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  // GL rows run bottom to top; Image rows top to bottom.
  const size_t row = static_cast<size_t>(_width) * 4;
  auto& out = image->Pixels();
  // With a height of 3, image row 0 takes raw row 2, row 1 takes row 1 and row 2 takes row 0.
  for (int y = 0; y < _height; ++y)
    std::memcpy(out.data() + static_cast<size_t>(y) * row,
                raw.data() + static_cast<size_t>(_height - 1 - y) * row, row);
  // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
  if (opaque)
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  image->Touch();
  return image;
}

// Copies the frame target to the window's framebuffer, pixel for pixel. Swapping the buffers is
// left to the caller.
void GlDevice::PresentToWindow() {
  const GLuint program = Program(kCopy);
  if (!program) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, _width, _height);
  // Each of these states could clip, blend or drop the covering triangle, so none is taken over
  // from earlier draws.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program);
  glUniform1i(Uniform(program, "uSource"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, _colorTex);
  glBindVertexArray(_copyVao);
  // No vertex buffer is read: the shader derives the corners (-1, -1), (3, -1) and (-1, 3) from
  // the vertex number, and the part outside the viewport is clipped away.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
}

// Frees GPU copies whose mesh or image no longer exists; the weak references in both caches tell.
// Needs the context current. Without regular calls the copies of dead objects would pile up until
// the device is destroyed.
void GlDevice::CollectGarbage() {
  for (auto it = _meshes.begin(); it != _meshes.end();) {
    if (it->second.Source.expired()) {
      glDeleteVertexArrays(1, &it->second.Vao);
      GLuint buffers[] = {it->second.Vbo, it->second.Ebo, it->second.InstanceVbo};
      glDeleteBuffers(3, buffers);
      // erase returns the following entry, so the iterator moves on here or in the else branch and
      // the loop header has no step of its own.
      it = _meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second.Source.expired()) {
      glDeleteTextures(1, &it->second.Name);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
