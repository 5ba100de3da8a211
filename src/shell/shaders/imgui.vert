#version 450
// ImGui vertices are in display coordinates (y down); Vulkan's clip space is
// y down too, so a scale and an offset are the whole transform.
layout(location = 0) in vec2 in_position;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec4 in_color;

layout(push_constant) uniform Transform {
  vec2 scale;
  vec2 offset;
} transform;

layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 color;

void main() {
  uv = in_uv;
  color = in_color;
  gl_Position = vec4(in_position * transform.scale + transform.offset, 0.0, 1.0);
}
