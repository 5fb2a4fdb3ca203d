layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;

out vec2 uv;

// Bulges the flat mesh like a picture tube.
void main() {
    vec2 fromCentre = texCoord - 0.5;
    float r = dot(fromCentre, fromCentre);
    gl_Position = toClipSpace(vec3(position.xy * (1.0 - 0.06 * r), position.z + 0.04 * r));
    uv = texCoord;
}
