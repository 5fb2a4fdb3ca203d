layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec3 normal;
layout(location = 3) in float occlusion;

out vec2 uv;
centroid out vec3 worldNormal;
centroid out float shade;

void main() {
    gl_Position = toClipSpace(position);
    uv = texCoord;
    worldNormal = normalize(mat3(world) * normal);
    shade = occlusion;
}
