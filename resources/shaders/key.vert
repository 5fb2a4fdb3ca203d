uniform vec3 keyPosition;
uniform vec3 keySize;

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec3 normal;

out vec2 uv;
out vec3 worldNormal;

void main() {
    gl_Position = toClipSpace(position * keySize + keyPosition);
    uv = texCoord;
    worldNormal = normalize(mat3(world) * normal);
}
