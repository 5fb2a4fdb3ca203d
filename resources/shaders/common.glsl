#version 330 core
// Goes in front of every shader.

uniform mat4 world;
uniform mat4 viewProjection;

vec4 toClipSpace(vec3 position) {
    return viewProjection * (world * vec4(position, 1.0));
}

// What the desk lamp adds to a surface. The direction is longer than 1, so that more surfaces are fully lit.
vec3 lightOn(vec3 normal) {
    const vec3 lightColor = vec3(0.8, 0.76, 0.7);
    const vec3 lightDirection = vec3(1.0, 1.0, 1.0);
    return lightColor * clamp(dot(normal, -lightDirection), 0.0, 1.0);
}

// Lettering on the desk is seen at a slant, where the usual mip level would blur it away.
const float kSharpening = -0.9;
